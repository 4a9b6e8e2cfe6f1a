#include "StartArguments.h"

#include <QByteArray>
#include <QUrl>

#include <sys/stat.h>

#include <filesystem>

namespace {

enum class Kind { Missing, Folder, File };

Kind KindOf(const std::string& nativePath)
{
    struct stat status {};
    if (::stat(nativePath.c_str(), &status) != 0)
        return Kind::Missing;
    if (S_ISDIR(status.st_mode))
        return Kind::Folder;
    // Only regular files can be renamed; a device or pipe is refused like a missing
    // path rather than listed.
    return S_ISREG(status.st_mode) ? Kind::File : Kind::Missing;
}

// The deepest folder that holds both paths.
std::filesystem::path CommonFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::filesystem::path common;
    for (auto left = a.begin(), right = b.begin(); left != a.end() && right != b.end() && *left == *right;
         ++left, ++right)
        common /= *left;
    return common;
}

} // namespace

std::string NativePathOfArgument(std::string_view argument)
{
    std::string path(argument);
    const QUrl url = QUrl::fromEncoded(QByteArray(argument.data(), qsizetype(argument.size())), QUrl::StrictMode);
    // The path is decoded from its percent-encoded bytes, not through QUrl's own
    // text, which would turn the bytes of a raw Shift-JIS name into replacement
    // characters.
    if (url.isValid() && url.isLocalFile())
        path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ignored);
    std::string normal = absolute.lexically_normal().native();
    // "/a/b/" and "/a/b" name the same folder; the root keeps its one slash.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

StartTarget ReadStartArguments(const std::vector<std::string>& arguments)
{
    StartTarget target;
    if (arguments.size() == 1) {
        std::string path = NativePathOfArgument(arguments.front());
        if (KindOf(path) == Kind::Folder) {
            target.folder = std::move(path);
            return target;
        }
    }
    std::vector<std::filesystem::path> files;
    for (const std::string& argument : arguments) {
        std::string path = NativePathOfArgument(argument);
        if (KindOf(path) == Kind::File)
            files.emplace_back(std::move(path));
        else
            target.refused.push_back(argument);
    }
    if (files.empty())
        return target;
    std::filesystem::path folder = files.front().parent_path();
    for (const std::filesystem::path& file : files)
        folder = CommonFolder(folder, file.parent_path());
    target.folder = folder.native();
    for (const std::filesystem::path& file : files)
        target.files.push_back(file.lexically_relative(folder).native());
    return target;
}
