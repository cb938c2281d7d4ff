// The weave pattern language: short texts whose operators (runs through the
// shafts, repeats, palindromes, blocks with counts, interleaving, permuting)
// expand into the byte sequences of a weaving draft. A lexer, an
// operator-precedence parser and an evaluator over fixed pools, so a text
// costs no allocation per token or per result.
#pragma once

#include "content/content_library.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

// The alphabet of threading and treadling texts: "1" is shaft 0, "0" shaft 9,
// "A" shaft 10.
inline constexpr const char* kShaftAlphabet = ".1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Error numbers (entries of string list 1 that name the problem).
enum PatternError : int16_t {
    kPatNoExpression = 416,
    kPatEmpty = 417,
    kPatOperandsWithoutOperator = 418,
    kPatNoOperand = 419,
    kPatOneOperand = 420,
    kPatEmptyParentheses = 421,
    kPatOperandsInParentheses = 422,
    kPatNoOpenExpression = 423,
    kPatOpenParenthesis = 424,
    kPatMinusBetweenEqual = 425,
    kPatBadBlockCount = 426,
    kPatRepeatNotNumber = 427,
    kPatRepeatRange = 428,
    kPatBadNumber = 429,
    kPatPoolExhausted = 430,
    kPatBracketCountRange = 431,
    kPatBracketNoCount = 432,
    kPatBracketBadCharacter = 433,
    kPatBlockLimit = 434,
    kPatTemplateLimit = 435,
    kPatRepeatLimit = 436,
    kPatPalindromeLimit = 437,
    kPatReverseLimit = 438,
    kPatRotateLimit = 439,
    kPatRisingLimit = 440,
    kPatFallingLimit = 441,
    kPatInterleaveLimit = 442,
    kPatUnbalancedClose = 447,
    kPatOperatorFirst = 454,
    // Limits this program adds: a text with more tokens or more nested
    // parentheses than the pools hold, a character outside the language, a
    // concatenation or extend longer than a result holds.
    kPatTooManyTokens = 443,
    kPatTooDeep = 444,
    kPatInvalidCharacter = 445,
    kPatConcatLimit = 446,
    kPatExtendLimit = 448,
};

// The most elements a result holds.
inline constexpr int kPatternMaxLength = 1020;

// The state of the language: the alphabet tables and the three pools. One
// parse at a time, on the main thread.
class WeavePatternLanguage {
public:
    static constexpr int kTokenPoolTokens = 500;
    static constexpr int kFramePoolFrames = 250;
    static constexpr int kStringPoolBytes = 10000;

    WeavePatternLanguage();
    ~WeavePatternLanguage();
    WeavePatternLanguage(const WeavePatternLanguage&) = delete;
    WeavePatternLanguage& operator=(const WeavePatternLanguage&) = delete;

    // Resets the pools; results of an earlier parse are overwritten.
    void initpats();
    // Sets the alphabet: each character gets its position (0, 1, ...); an
    // upper-case letter also defines its lower-case form. At most 255
    // characters are taken.
    void sequence_definition(const char* def);
    // The expansion of the text, or nothing on an error (see last_error).
    std::optional<std::string> getpat(const char* text);
    // The same, each error shown to the user as a note naming the text by
    // `context` (an entry of string list 1).
    std::optional<std::string> getpat_with_alerts(const char* text, int16_t context);
    // Each of the first `length` bytes b becomes pos(b) - 1 (255 for the
    // alphabet's first character and bytes outside it).
    void string_to_index(unsigned char* buffer, int16_t length) const;

    // The first error of the last getpat (0: none). A length error cuts the
    // result and still lets getpat succeed; it is kept here too.
    int16_t last_error() const { return mFirstError; }
    // Every error of the last getpat, in order.
    const std::vector<int16_t>& errors() const { return mErrors; }

    struct Impl;

private:
    Impl* mImpl;
    int16_t mFirstError = 0;
    std::vector<int16_t> mErrors;
};

// The program's one pattern language, kept by the content library.
inline WeavePatternLanguage& PatternLanguage() {
    return ContentOfProgram().patternLanguage.get();
}

// The classic entry points, on the program's pattern language.
void initpats();
void sequence_definition(const char* def);
std::optional<std::string> getpat(const char* text);
std::optional<std::string> getpat_with_alerts(const char* text, int16_t context);
void string_to_index(unsigned char* buffer, int16_t length);

// Resets the language, sets the alphabet, expands the text and converts it to
// zero-based indices; false (indices emptied) when the text does not expand.
bool expand_pattern(const char* text, const char* alphabet, std::vector<uint8_t>& indices);

} // namespace Zantiq::Orvella::Content
