#include "ErrorNumbers.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace platform {

namespace {

    // ENOENT means "file not found" when the directory exists, "path not found" otherwise.
    int missingFileOrPath(const char* path)
    {
        if (!path || !*path)
            return ErrFileNotFound;
        std::string p(path);
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
        auto slash = p.find_last_of('/');
        std::string dir = slash == std::string::npos
            ? std::string(".")
            : (slash == 0 ? std::string("/") : p.substr(0, slash));
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ErrPathNotFound;
        return ErrFileNotFound;
    }

} // namespace

int errorNumberFromErrno(int err, const char* pathForContext)
{
    switch (err) {
    case 0:
        return ErrNone;
    case ENOENT:
        return missingFileOrPath(pathForContext);
    case ENOTDIR:
        return ErrPathNotFound;
    case EEXIST:
    case ENOTEMPTY:
        return ErrFileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrDiskFull;
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
        return ErrBadFileName;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return ErrPermissionDenied;
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
        return ErrDiskNotReady;
    case EISDIR:
    case EBADF:
    case EMFILE:
    case ENFILE:
        return ErrBadFileNameOrNumber;
    case ENOMEM:
        return ErrOutOfStringSpace;
    default:
        // Any other failure is an unlisted error: the prompts show nothing and the
        // caller reports it as unexpected, with this number.
        return ErrPathFileAccess;
    }
}

} // namespace platform
