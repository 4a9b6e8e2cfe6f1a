#pragma once

#include "platform/types.h"

enum class PrefixMode { None = -1, AllDirs = 0, SubDir = 1, Custom = 2 };
enum class OutMode { None = -1, Same = 0, Other = 1 };

// The settings as the main dialog's controls hold them when a stage reads them.
// Texts are CP932 bytes.
struct ConvertSettings {
    CString targetDir;
    CString extensions;
    bool noSubdirs = false;
    CString stdDelims = "_ -.~()@#";
    CString markDelim;
    bool useSeq = false;
    int digits = 0;
    bool usePrefix = false;
    PrefixMode prefixMode = PrefixMode::None;
    CString prefixText;
    bool replaceMark = false;
    CString replaceText;
    OutMode outMode = OutMode::Same;
    CString outDir;
};
