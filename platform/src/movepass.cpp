#include "platform/movepass.h"

namespace platform {

MovePass::MovePass(Observer& observer)
    : m_observer(observer)
{
}

MovePass::~MovePass()
{
    flush();
}

void MovePass::move(std::size_t tag, const CString& from, const CString& to)
{
    m_observer.moveFinished(tag, moveFileNoReplace(from, to));
}

void MovePass::flush()
{
}

bool MovePass::hasPending() const
{
    return false;
}

} // namespace platform
