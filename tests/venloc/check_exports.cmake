# Fails unless libvenloc.so exports exactly its two classes: every member the host
# and the interface need, and not one symbol besides (no helper, no platform code,
# no standard-library template the compiler happened to place in the library).
#   cmake -DNM=<nm> -DLIBRARY=<libvenloc.so> -P check_exports.cmake

execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} cannot read ${LIBRARY}")
endif()

set(allowed
    "^CSerchFiles::"
    "^(typeinfo|typeinfo name|vtable) for CSerchFiles$"
    "^CFileInfo::(CFileInfo\\(\\)|CFileInfo\\(CFileInfo const&\\)|operator=\\(CFileInfo const&\\)|~CFileInfo\\(\\))$")
set(required
    "^CSerchFiles::CSerchFiles\\(char const\\*, unsigned int\\)$"
    "^CSerchFiles::CSerchFiles\\(char const\\*, char const\\*, unsigned int\\)$"
    "^CSerchFiles::CSerchFiles\\(char const\\*, char const\\*, unsigned int, std::vector<platform::NameForm, std::allocator<platform::NameForm> >&\\)$"
    "^CSerchFiles::~CSerchFiles\\(\\)$"
    "^CSerchFiles::gFc_GetListFiles"
    "^CSerchFiles::gFc_GetNumOfDir\\(\\)$"
    "^CSerchFiles::gFc_GetNumOfFile\\(\\)$"
    "^CSerchFiles::gFc_GetNumOfLeftOut\\(\\)$"
    "^CSerchFiles::gFc_GetNumOfUnreadable\\(\\)$"
    "^CSerchFiles::gFc_GetTargetPath"
    "^CSerchFiles::gFc_GetFileInfo"
    "^CSerchFiles::mFc_MakeFileList"
    "^vtable for CSerchFiles$"
    "^CFileInfo::CFileInfo\\(\\)$"
    "^CFileInfo::CFileInfo\\(CFileInfo const&\\)$"
    "^CFileInfo::operator="
    "^CFileInfo::~CFileInfo\\(\\)$")

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(symbols "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" symbol "${line}")
    list(APPEND symbols "${symbol}")
    set(known FALSE)
    foreach(pattern IN LISTS allowed)
        if(symbol MATCHES "${pattern}")
            set(known TRUE)
        endif()
    endforeach()
    if(NOT known)
        string(APPEND stray "\n  ${symbol}")
    endif()
endforeach()

foreach(pattern IN LISTS required)
    set(found FALSE)
    foreach(symbol IN LISTS symbols)
        if(symbol MATCHES "${pattern}")
            set(found TRUE)
        endif()
    endforeach()
    if(NOT found)
        string(APPEND missing "\n  ${pattern}")
    endif()
endforeach()

if(stray OR missing)
    message(FATAL_ERROR "libvenloc.so exports the wrong set of symbols.\nNot part of its two classes:${stray}\nMissing:${missing}")
endif()
message(STATUS "libvenloc.so exports exactly its two classes")
