#include "ErrorText.h"

#include "FixedText.h"

#include <cerrno>
#include <cstring>
#include <string>

CString WriteErrorReason(int error)
{
    switch (error) {
    case 0:
        return Cp932("ﾊﾟｽを扱えません");
    case EACCES:
    case EPERM:
        return Cp932("書き込みが許可されていません");
    case EROFS:
        return Cp932("読み取り専用のﾃﾞｨｽｸです");
    case ENOSPC:
    case EDQUOT:
        return Cp932("ﾃﾞｨｽｸに空きがありません");
    case ENOENT:
    case ENOTDIR:
        return Cp932("ﾌｫﾙﾀﾞがありません");
    case EISDIR:
        return Cp932("同じ名前のﾌｫﾙﾀﾞがあります");
    }
    // The message strerror gives follows the user's locale and may not be CP932;
    // the symbolic name is plain ASCII and says exactly what happened.
    const char* name = strerrorname_np(error);
    return FormatText(Cp932("ｴﾗｰ %s"), name ? name : std::to_string(error).c_str());
}
