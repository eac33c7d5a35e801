#pragma once

#include <cstddef>

// DOS wildcard matching, one algorithm for names of any kind of character: '*' any
// run of characters, '?' exactly one character, other characters compared by
// `sameLetter(patternCharacter, nameCharacter)`. "*.*" matches every name, as on
// the old system.
namespace platform {

template <typename Name, typename Pattern, typename SameLetter>
bool matchesDosWildcards(const Name& name, const Pattern& pattern, SameLetter sameLetter)
{
    const std::size_t nameSize = std::size_t(name.size());
    const std::size_t patternSize = std::size_t(pattern.size());
    auto isWildcard = [&](std::size_t p, char16_t wildcard) { return pattern[p] == wildcard; };
    if ((patternSize == 3 && isWildcard(0, u'*') && isWildcard(1, u'.') && isWildcard(2, u'*'))
        || (patternSize == 1 && isWildcard(0, u'*')))
        return true;
    // Iterative wildcard match with backtracking over the last '*'.
    std::size_t n = 0, p = 0, starN = 0;
    bool starSeen = false;
    std::size_t starP = 0;
    while (n < nameSize) {
        if (p < patternSize && (isWildcard(p, u'?') || sameLetter(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < patternSize && isWildcard(p, u'*')) {
            starSeen = true;
            starP = p++;
            starN = n;
        } else if (starSeen) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternSize && isWildcard(p, u'*'))
        ++p;
    return p == patternSize;
}

} // namespace platform
