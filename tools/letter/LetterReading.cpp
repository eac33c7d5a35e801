/*
 * Takes the part of the path after its last '/', or all of it without one, to choose how the
 * scanner reads the whole file.
 */
#include "LetterReading.h"

namespace lettertool {

void scanLetterFile(std::string_view path, std::string_view bytes, mailtext::LetterScan& letter)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    mailtext::scanLetter(
        bytes, mailtext::Extent::WholeFile, mailtext::sourceOfFileName(name), letter);
}

} // namespace lettertool
