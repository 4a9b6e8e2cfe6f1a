#pragma once

// Runs a part of a test as the user nobody (group nogroup) in this very process:
// root reads and writes everything, so a folder that a user cannot read or write
// shows only under another user. The effective ids change for every thread of the
// process and come back when the object dies; active() says whether the change
// worked (it needs root).

#include <sys/types.h>
#include <unistd.h>

class AsNobody {
public:
    static constexpr uid_t kUser = 65534;
    static constexpr gid_t kGroup = 65534;

    AsNobody()
        : m_user(geteuid())
        , m_group(getegid())
    {
        m_active = m_user == 0 && setegid(kGroup) == 0 && seteuid(kUser) == 0;
        if (!m_active)
            Restore();
    }
    ~AsNobody() { Restore(); }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

    bool active() const { return m_active; }

private:
    void Restore()
    {
        // The user first: only root may set the group back.
        if (seteuid(m_user) != 0 || setegid(m_group) != 0)
            _exit(254);
    }

    uid_t m_user;
    gid_t m_group;
    bool m_active = false;
};
