// The weave pattern language: scanning a text into tokens, parsing them by
// operator precedence into a tree, and expanding the tree from its leaves.
// Tokens, expression frames and intermediate results come from fixed pools
// that every parse reuses from their starts; a text that needs more than a
// pool holds is refused with an error, never written past it.
#include "content/types/weave_language.h"

#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"

#include <algorithm>
#include <cstring>

namespace Zantiq::Orvella::Content {

namespace {

// Alphabet positions are compared on a cycle that runs from 1 to 8, so kCycleEnd is 1 + 8 - 1 = 8.
// Position 0 lies outside the cycle. It belongs to the first character of the alphabet and also to
// every character the alphabet lacks.
constexpr int kIndexOrigin = 1; // `indorg`
constexpr int kModulo = 8;      // `modulo`
constexpr int kCycleEnd = kIndexOrigin + kModulo - 1;
// Elements a result holds (block: one fewer), and the room taken for one
// that may reach the limit.
constexpr int kMaxElements = kPatternMaxLength;
// Serves both as the last index a result may fill and as the smaller limit of block, so the tests
// that use it differ between > and >=.
constexpr int kLimit = kMaxElements - 1; // 1,019
constexpr int kLargeRoom = kMaxElements + 1;
// The count of a walk that never meets its target.
constexpr int kUnreached = 1021;

enum TokenKind : int16_t { kLiteral = 1, kOperator = 2, kOpen = 3, kClose = 4 };

// The codes index kLevels and select the case in expand, so a new or moved code needs its level at
// the same index.
enum Op : int16_t {
    kBlock = 1,
    kTemplate = 2,
    kRepeat = 3,
    kPalindrome = 4,
    kUpto = 5,
    kDownto = 6,
    kConcat = 7,
    kDownup = 8,
    kUpdown = 9,
    kInterleave = 10,
    kPermute = 11,
    kExtend = 12,
    kPbox = 13,
    kReverse = 14,
    kRotate = 15,
};

// Binding levels by operator code.
constexpr unsigned char kLevels[20] = {1, 8, 8, 8, 4, 16, 16, 16, 12, 12, 8, 8, 8, 8, 8, 8, 1, 1, 1, 1};

// A postfix operator has only a left operand: apply pops one operand for it, expand leaves its
// right side null, and parse applies it as soon as another operator follows.
bool IsPostfix(int code) {
    return code == kPalindrome || code == kReverse;
}

// The primes flag tells whether apostrophes after the word are counted into the token. After any
// other keyword an apostrophe is left in the text, where scan refuses it as an invalid character.
struct Keyword {
    const char* word;
    int16_t code;
    bool primes;
};
// A keyword matches a whole word only, after lower-casing. "12 rep 3" is a repeat, while "12rep3"
// is one literal because digits and letters run together in a word.
constexpr Keyword kKeywords[] = {
    {"block", kBlock, false},       {"template", kTemplate, false}, {"temp", kTemplate, false},
    {"repeat", kRepeat, false},     {"rep", kRepeat, false},        {"palindrome", kPalindrome, false},
    {"pal", kPalindrome, false},    {"upto", kUpto, true},          {"downto", kDownto, true},
    {"concat", kConcat, false},     {"downup", kDownup, true},      {"updown", kUpdown, true},
    {"interleave", kInterleave, false}, {"int", kInterleave, false}, {"permute", kPermute, false},
    {"perm", kPermute, false},      {"extend", kExtend, false},     {"ext", kExtend, false},
    {"pbox", kPbox, false},         {"reverse", kReverse, false},   {"rev", kReverse, false},
    {"rotate", kRotate, false},     {"rot", kRotate, false},
};

bool IsAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Reads an optional minus sign and decimal digits; false without digits. The
// value is held within +-1,000,000 so that no text overflows it.
bool ReadNumber(const unsigned char*& p, long& value) {
    bool negative = false;
    const unsigned char* q = p;
    if (*q == '-') {
        negative = true;
        ++q;
    }
    if (!IsDigit(*q)) return false;
    long n = 0;
    while (IsDigit(*q)) {
        // The test comes before the step, so the value can reach 9,999,999, which still fits a
        // 32-bit long. Further digits are passed over without changing it.
        if (n < 1000000) n = n * 10 + (*q - '0');
        ++q;
    }
    // The caller's pointer moves only on success. After a failed read it still stands at the minus
    // sign or the character that is no digit.
    p = q;
    value = negative ? -n : n;
    return true;
}

} // namespace

// The working state behind WeavePatternLanguage. scan turns the text into tokens, parse links
// those same tokens into a tree, and expand walks the tree, writing each result into the string
// pool. Tokens and results are handed around as plain pointers into the pools, so they hold only
// until the pools are reused. Errors go through fail to the owner's list.
struct WeavePatternLanguage::Impl {
    // One record serves as scanned token, stack entry and tree node. A literal uses text, which
    // points into the string pool, and an operator uses left, right and primes.
    struct Token {
        int16_t kind = 0;
        int16_t code = 0;
        char* text = nullptr;
        Token* left = nullptr;
        Token* right = nullptr;
        int16_t primes = 0;
        Token* below = nullptr; // the next entry of the stack the token is on
    };
    // One frame belongs to the whole text and one to each opened parenthesis. Its two stacks keep
    // the operators inside a parenthesis from reaching operands outside it.
    struct Frame {
        Token* operands = nullptr;
        Token* operators = nullptr;
        Frame* outer = nullptr;
    };

    // maptrn gives the position of a character and seqtrn the character at a position. Entries the
    // alphabet does not fill stay 0 in both.
    unsigned char maptrn[256] = {};
    unsigned char seqtrn[256] = {};
    unsigned char classify[256] = {};
    Token tokens[kTokenPoolTokens];
    int tokenCount = 0;
    Frame frames[kFramePoolFrames];
    int frameCount = 0;
    char strings[kStringPoolBytes];
    // initpats sets this back to 0, and expand_pattern calls it before its text. The token and
    // frame counts are also reset by each parse.
    int stringUsed = 0;
    Frame* exprstack = nullptr;
    int16_t contextstring = 0;
    // True only while getpat_with_alerts runs; fail then shows a note for each error as it is
    // recorded.
    bool syntaxalerts = false;
    WeavePatternLanguage* owner = nullptr;

    // ---- errors

    void fail(int16_t error, unsigned char offending = 0) {
        // The first error is kept apart because several can follow: a result cut at its length
        // limit is reported, yet expansion goes on and may report more.
        if (owner->mErrors.empty()) owner->mFirstError = error;
        owner->mErrors.push_back(error);
        if (syntaxalerts) note_alert3(error, offending);
    }

    // One note: the name of the text, two line breaks, then the problem.
    void note_alert3(int16_t error, unsigned char offending) {
        auto* table = Platform::String::Table::instance();
        std::wstring head = table->getString(L"Str#", L"note_alert3_1");
        std::wstring context;
        GetIndexString(context, 1, contextstring);
        // The placeholder is replaced only where it is found, so a string without one is shown as
        // it stands.
        if (std::size_t at = head.find(L"{-}"); at != std::wstring::npos) head.replace(at, 3, context);
        std::wstring tail = table->getString(L"Str#", L"note_alert3_2");
        std::wstring cause;
        // An invalid character is shown itself; for the other errors the error code doubles as the
        // index of the explaining string.
        if (error == kPatInvalidCharacter) cause = std::wstring(1, wchar_t(offending));
        else GetIndexString(cause, 1, error);
        if (std::size_t at = tail.find(L"^1"); at != std::wstring::npos) tail.replace(at, 2, cause);
        ::note_alert(1, 0, TKvoStringUTF8(head + L"\n\n" + tail), 0);
    }

    // ---- pools

    char* allocstrlen(int bytes) {
        // Comparing with the room left, not with a sum, keeps a large request from overflowing the
        // test.
        if (bytes < 1 || bytes > kStringPoolBytes - stringUsed) {
            fail(kPatPoolExhausted);
            return nullptr;
        }
        char* room = strings + stringUsed;
        stringUsed += bytes;
        // Fresh room is a valid empty string at once. expand relies on this when it returns a
        // one-byte room for an empty operand.
        room[0] = 0;
        return room;
    }
    // The room for a result of w elements.
    char* room_for(long w) {
        // A result of 5 elements takes 6 bytes. From 1,019 elements on, the room is a fixed 1,021
        // bytes, enough for 1,020 elements and the final zero, so a writer must stop at the limit
        // by itself.
        return allocstrlen(w + 1 > kLimit ? kLargeRoom : int(w + 1));
    }

    Token* maketoken(int16_t kind, int16_t code, int16_t primes) {
        if (tokenCount >= kTokenPoolTokens) {
            fail(kPatTooManyTokens);
            return nullptr;
        }
        // The slot may hold links and text from an earlier parse, so it is cleared before the new
        // values go in.
        Token* t = &tokens[tokenCount++];
        *t = Token{};
        t->kind = kind;
        t->code = code;
        t->primes = primes;
        return t;
    }
    Token* makepattoken(const char* text, int length) {
        char* copy = allocstrlen(length + 1);
        if (!copy) return nullptr;
        std::memcpy(copy, text, std::size_t(length));
        copy[length] = 0;
        Token* t = maketoken(kLiteral, 0, 0);
        if (t) t->text = copy;
        return t;
    }

    // ---- scanning

    static int CountPrimes(const unsigned char*& p) {
        int n = 0;
        while (*p == '\'') {
            ++p;
            // The count stops at 1,000 so that it fits the token's int16_t, but the apostrophes
            // beyond that are still consumed.
            if (n < 1000) ++n;
        }
        return n;
    }

    // Writes the tokens in text order, which parse depends on. A false return means that the error
    // has already been recorded and the tokens are incomplete.
    bool scan(const unsigned char* text) {
        tokenCount = 0;
        const unsigned char* p = text;
        for (;;) {
            while (*p >= 1 && *p <= 32) ++p;
            const unsigned char c = *p;
            if (c == 0) return true;
            Token* made = nullptr;
            switch (c) {
            case '(': made = maketoken(kOpen, 0, 0), ++p; break;
            case ')': made = maketoken(kClose, 0, 0), ++p; break;
            case ',': made = maketoken(kOperator, kConcat, 0), ++p; break;
            case ':': made = maketoken(kOperator, kTemplate, 0), ++p; break;
            case '*': made = maketoken(kOperator, kRepeat, 0), ++p; break;
            case '#': made = maketoken(kOperator, kRotate, 0), ++p; break;
            case '|': made = maketoken(kOperator, kPalindrome, 0), ++p; break;
            case '`': made = maketoken(kOperator, kReverse, 0), ++p; break;
            case '~': made = maketoken(kOperator, kInterleave, 0), ++p; break;
            // A minus takes its direction from the bytes right beside it, not from alphabet
            // positions: in "4-1" 52 is above 49, so the walk falls, and in "1-4" it rises. Blanks
            // are not skipped first, so a space beside the sign is itself compared.
            case '-': {
                if (p[1] == '>') {
                    made = maketoken(kOperator, kExtend, 0);
                    p += 2;
                    break;
                }
                // A minus at the very start has nothing before it: it is a
                // rising run, which the parser refuses for want of an operand.
                const bool first = p == text;
                // The byte before the sign may be read only when the sign is not the first byte of
                // the text.
                const signed char before = first ? 0 : static_cast<signed char>(p[-1]);
                ++p;
                // Apostrophes stand between the sign and the right operand, as in "1-'4", so they
                // are consumed before the following byte is compared.
                const int primes = CountPrimes(p);
                const signed char after = static_cast<signed char>(*p);
                if (!first && before == after) {
                    fail(kPatMinusBetweenEqual);
                    return false;
                }
                made = maketoken(kOperator, before > after ? kDownto : kUpto, int16_t(primes));
                break;
            }
            // The angle signs name the direction outright, with no look at the neighbours: "<"
            // rises, ">" falls, and the pairs "<>" and "><" alternate, starting upward and
            // downward.
            case '<': {
                const bool zigzag = p[1] == '>';
                p += zigzag ? 2 : 1;
                made = maketoken(kOperator, zigzag ? kUpdown : kUpto, int16_t(CountPrimes(p)));
                break;
            }
            case '>': {
                const bool zigzag = p[1] == '<';
                p += zigzag ? 2 : 1;
                made = maketoken(kOperator, zigzag ? kDownup : kDownto, int16_t(CountPrimes(p)));
                break;
            }
            case '[':
                if (p[1] == ']') {
                    made = maketoken(kOperator, kBlock, 0);
                    p += 2;
                    break;
                }
                if (!bracket_block(p)) return false;
                // bracket_block has already made its tokens. Going straight to the next round
                // skips the test of made, which is still null here.
                continue;
            default:
                // An opening brace may begin a word although classify does not mark it, since
                // "{n}" writes a count byte.
                if (c < 128 && (classify[c] || c == '{')) {
                    made = word(p);
                    break;
                }
                fail(kPatInvalidCharacter, c);
                return false;
            }
            if (!made) return false;
        }
    }

    // A word: alphanumerics and "{n}" count bytes, lower-cased; a keyword
    // becomes its operator.
    Token* word(const unsigned char*& p) {
        // The word is built in the free end of the string pool without claiming it. Only a literal
        // claims the bytes, so a keyword costs no string room.
        char* start = strings + stringUsed;
        int length = 0;
        for (;;) {
            // Bit 7 is dropped here, so a byte above 127 inside a word is read by its low seven
            // bits. At the start of a word scan refuses such a byte.
            const unsigned char c = *p & 0x7F;
            unsigned char out;
            if (*p != 0 && IsAlnum(c)) {
                out = c;
                ++p;
            } else if (*p != 0 && c == '{') {
                ++p;
                long n;
                // A count byte has bit 7 set, which keeps it apart from letters and from the final
                // zero: "{5}" becomes 133 and "{0}" becomes 128. Without digits the brace itself,
                // code 123, enters the word.
                out = ReadNumber(p, n) ? static_cast<unsigned char>((n & 0x7F) | 0x80) : 123;
                if (*p == '}') ++p;
            } else {
                break;
            }
            // Leaves one byte for the final zero, which is written after the loop without another
            // test.
            if (stringUsed + length + 1 >= kStringPoolBytes) {
                fail(kPatPoolExhausted);
                return nullptr;
            }
            // Lower-casing makes keywords match in either case. sequence_definition gives capital
            // letters of the alphabet a lower-case entry to suit.
            start[length++] = char(out >= 'A' && out <= 'Z' ? out + ('a' - 'A') : out);
        }
        start[length] = 0;
        for (const Keyword& k : kKeywords) {
            if (std::strcmp(k.word, start) == 0)
                return maketoken(kOperator, k.code, int16_t(k.primes ? CountPrimes(p) : 0));
        }
        // From here the bytes belong to the literal, and later allocations start behind them.
        stringUsed += length + 1;
        Token* t = maketoken(kLiteral, 0, 0);
        if (t) t->text = start;
        return t;
    }

    static void SkipSpacesAndCommas(const unsigned char*& p) {
        while (*p == ' ' || *p == ',') ++p;
    }

    // "[letters count, ...]" or "[... |]": the letter text and the count
    // text, joined by the block operator.
    bool bracket_block(const unsigned char*& p) {
        // The first pass checks the form and finds the end, and the second writes the texts, so
        // nothing is allocated for a malformed block. Letters and count need a separator: "[a 3, b
        // 2]" gives the letters "ab" and the counts 3 and 2, which expand to "aaabb".
        const unsigned char* start = p + 1;
        const unsigned char* q = start;
        bool palindrome = false;
        for (;;) {
            SkipSpacesAndCommas(q);
            if (*q == ']') break;
            if (*q == '|' && q[1] == ']') {
                palindrome = true;
                break;
            }
            if (!IsAlnum(*q)) {
                fail(kPatBracketBadCharacter);
                return false;
            }
            while (IsAlnum(*q)) ++q;
            SkipSpacesAndCommas(q);
            if (*q == ']' || *q == '|') {
                fail(kPatBracketNoCount);
                return false;
            }
            while (IsDigit(*q)) ++q;
        }
        const unsigned char* end = q + (palindrome ? 2 : 1);
        // Both texts are no longer than the block itself.
        const int most = int(q - start);
        char* letters = allocstrlen(most + 1);
        // Counts are requested only if the letters got their room, so an exhausted pool is
        // reported once.
        char* counts = letters ? allocstrlen(most + 1) : nullptr;
        if (!counts) return false;
        int nl = 0, nc = 0;
        q = start;
        for (;;) {
            SkipSpacesAndCommas(q);
            if (*q == ']' || *q == '|') break;
            // Marks where this group of letters begins, so that its count can be given to each of
            // them: "[12 3]" stores 3 twice and yields "111222".
            const int first = nl;
            while (IsAlnum(*q)) letters[nl++] = char(*q++);
            SkipSpacesAndCommas(q);
            long n = 0;
            while (IsDigit(*q)) {
                // Digits stop adding once the value passes 127. It can grow to 1,279 at most, and
                // the range test below then refuses it.
                if (n <= 127) n = n * 10 + (*q - '0');
                ++q;
            }
            if (n > 127) {
                fail(kPatBracketCountRange);
                return false;
            }
            // Writes one count for each letter, which keeps both texts equally long. Bit 7 lets a
            // count of zero be stored without ending the text.
            for (int k = first; k < nl; ++k) counts[nc++] = char(n | 0x80);
        }
        letters[nl] = 0;
        counts[nc] = 0;
        p = end;
        // With the closing bar, both texts are wrapped as a parenthesised palindrome, so each
        // letter keeps its count. "[a 1, b 2, c 3 |]" gives the letters "abcb" with the counts 1,
        // 2, 3, 2 and expands to "abbcccbb".
        auto text = [&](char* s) {
            if (!palindrome) {
                Token* t = maketoken(kLiteral, 0, 0);
                if (t) t->text = s;
                return t != nullptr;
            }
            Token* t = maketoken(kOpen, 0, 0);
            if (t && (t = maketoken(kLiteral, 0, 0))) t->text = s;
            if (t) t = maketoken(kOperator, kPalindrome, 0);
            if (t) t = maketoken(kClose, 0, 0);
            return t != nullptr;
        };
        // The tokens must be made in the order they would be read, which the && chain ensures. The
        // outer parentheses keep neighbouring operators from taking only part of the block.
        return maketoken(kOpen, 0, 0) && text(letters) && maketoken(kOperator, kBlock, 0) && text(counts) &&
               maketoken(kClose, 0, 0);
    }

    // ---- parsing

    static void push(Token*& stack, Token* t) {
        // A token has a single stack link, so it must have left one stack before it is pushed on
        // another.
        t->below = stack;
        stack = t;
    }
    static Token* pop(Token*& stack) {
        Token* t = stack;
        if (t) stack = t->below;
        return t;
    }

    // Frames are not given back when a parenthesis closes. The pool therefore limits the number of
    // parentheses opened in the whole text, not only their nesting; a bracket block uses one
    // frame, or three with the palindrome bar.
    Frame* newframe() {
        if (frameCount >= kFramePoolFrames) {
            fail(kPatTooDeep);
            return nullptr;
        }
        Frame* f = &frames[frameCount++];
        *f = Frame{};
        f->outer = exprstack;
        exprstack = f;
        return f;
    }

    // Applies the top operator of the frame.
    bool apply(Frame* f) {
        Token* op = pop(f->operators);
        if (!op) {
            ::error("PatLang: bparse opcode failed");
            return false;
        }
        Token* right = nullptr;
        // The right operand was pushed last and so comes off first.
        if (!IsPostfix(op->code)) {
            right = pop(f->operands);
            if (!right) {
                fail(kPatNoOperand);
                return false;
            }
        }
        Token* left = pop(f->operands);
        if (!left) {
            fail(right ? kPatOneOperand : kPatNoOperand);
            return false;
        }
        op->left = left;
        op->right = right;
        // The operator now stands for its own result and can become an operand of the next one. It
        // has just left the operator stack, so its link is free.
        push(f->operands, op);
        return true;
    }

    // No levels are compared here: the loop in parse has already arranged the stack so that the
    // top operator binds tightest.
    bool apply_all(Frame* f) {
        while (f->operators)
            if (!apply(f)) return false;
        return true;
    }

    // On success one frame remains with its operators applied. Whether it holds exactly one
    // operand is left for getpat to check.
    bool parse(const unsigned char* text) {
        frameCount = 0;
        exprstack = nullptr;
        if (!scan(text)) return false;
        if (!newframe()) return false;
        for (int i = 0; i < tokenCount; ++i) {
            Token* t = &tokens[i];
            Frame* f = exprstack;
            if (!f && t->kind != kOpen) {
                fail(kPatUnbalancedClose);
                return false;
            }
            switch (t->kind) {
            case kLiteral: push(f->operands, t); break;
            case kOperator: {
                const int level = kLevels[t->code];
                // A higher level binds tighter, and equal levels are applied from the left. In
                // "12*3,4" the comma has 16 against 8 for the repeat, so it waits on top and "12"
                // is repeated 34 times. In "1,2*3" the comma is applied first, giving "121212". A
                // waiting postfix operator is applied whatever its level.
                while (f->operators) {
                    const Token* top = f->operators;
                    if (!IsPostfix(top->code) && kLevels[top->code] + 1 < level) break;
                    if (!apply(f)) return false;
                }
                // Nothing stands before the operator in this frame. This also catches a postfix
                // operator at the start, as in "(|1)".
                if (!f->operands) {
                    fail(kPatOperatorFirst);
                    return false;
                }
                push(f->operators, t);
                break;
            }
            case kOpen:
                if (!newframe()) return false;
                break;
            case kClose: {
                // Closing the outermost expression leaves a ")" without its "(".
                if (!f->outer) {
                    fail(kPatUnbalancedClose);
                    return false;
                }
                if (!apply_all(f)) return false;
                if (!f->operands) {
                    fail(kPatEmptyParentheses);
                    return false;
                }
                // Two values side by side with no operator between them, as in "(1 2)".
                if (f->operands->below) {
                    fail(kPatOperandsInParentheses);
                    return false;
                }
                // The value moves out to the enclosing expression, where it counts as one operand
                // like a literal.
                exprstack = f->outer;
                push(exprstack->operands, f->operands);
                break;
            }
            }
        }
        if (!exprstack) {
            fail(kPatNoOpenExpression);
            return false;
        }
        // At the end of the text a parenthesis is still open, because its frame was not closed
        // back to the outermost one.
        if (exprstack->outer) {
            fail(kPatOpenParenthesis);
            return false;
        }
        return apply_all(exprstack);
    }

    // ---- stepping

    int pos(unsigned char c) const { return maptrn[c]; }

    // One step of a walk; false when it leaves the alphabet table (a walk
    // that starts outside the cycle and never meets its target).
    static bool Step(int& p, bool rising) {
        // Rising from 8 leads to 1, and falling from 1 leads to 8. A position outside joins the
        // cycle if it moves toward it: 0 rises to 1 and 9 falls to 8, while 0 falling or 9 rising
        // runs off the table.
        if (rising) p = p == kCycleEnd ? kIndexOrigin : p + 1;
        else p = p == kIndexOrigin ? kCycleEnd : p - 1;
        return p >= 0 && p <= 255;
    }

    // The elements a walk writes, its target included.
    int countwalk(unsigned char a, unsigned char b, int primes, bool rising) const {
        // The start is not counted, and the first step is taken before any comparison. Rising from
        // 3 to 5 counts 2; from 3 to 3 it goes round the whole cycle and counts 8.
        int p = pos(a), n = 0;
        const int target = pos(b);
        while (n < kUnreached) {
            if (!Step(p, rising)) return kUnreached;
            ++n;
            if (p == target) {
                // Each prime lets the walk pass its target once more, which adds a full turn of 8:
                // from 3 to 5 with one prime counts 10.
                if (primes == 0) return n;
                --primes;
            }
        }
        return kUnreached;
    }

    // Writes a walk at out[n]; false when the length limit (or the end of
    // the table) cut it.
    bool putwalk(char* out, int& n, unsigned char a, unsigned char b, int primes, bool rising) {
        int p = pos(a);
        const int target = pos(b);
        for (;;) {
            // The length is tested before each write, so the last element goes to index 1,019 and
            // index 1,020 stays free for the final zero.
            if (n > kLimit || !Step(p, rising)) {
                fail(rising ? kPatRisingLimit : kPatFallingLimit);
                return false;
            }
            if (p == target && primes == 0) {
                // The target is written as it was given, not looked up in the alphabet, so its own
                // case or count byte survives.
                out[n++] = char(b);
                return true;
            }
            if (p == target) --primes;
            out[n++] = char(seqtrn[p]);
        }
    }

    // ---- expansion

    static int BlockCount(unsigned char c) {
        // A flagged byte holds 0 to 127, the digits 1 to 9 stand for themselves, and "0" means 10.
        // Other characters give -1, which block reports as an error.
        if (c & 0x80) return c & 0x7F;
        if (c >= '1' && c <= '9') return c - '0';
        if (c == '0') return 10;
        return -1;
    }

    // `block`: each element of L as many times as the count of R beside it.
    char* expandBlock(const unsigned char* L, long l, const unsigned char* R, long r) {
        char* out = nullptr;
        int n = 0;
        long w = 0;
        // This pass checks every count and adds up the length before any room is taken.
        for (long i = 0; i < (r < l ? l : r); ++i) {
            // The shorter side starts over when it runs out. "ab" with the counts "123" gives one
            // a, two b and three a: "abbaaa".
            const int c = BlockCount(R[r < l ? i % r : i]);
            if (c < 0) {
                fail(kPatBadBlockCount);
                return nullptr;
            }
            w += c;
        }
        if (!(out = room_for(w))) return nullptr;
        const long runs = r < l ? l : r;
        for (long i = 0; i < runs; ++i) {
            const char e = char(r < l ? L[i] : L[i % l]);
            const int c = BlockCount(R[r < l ? i % r : i]);
            for (int k = 0; k < c; ++k) {
                if (n >= kLimit) {
                    fail(kPatBlockLimit);
                    // Ends the outer loop as well. The cut text is still returned with its error
                    // recorded, as the other length limits do.
                    i = runs;
                    break;
                }
                out[n++] = e;
            }
        }
        out[n] = 0;
        return out;
    }

    // `template`: every element of L shifted by every element of R.
    char* expandTemplate(const unsigned char* L, long l, const unsigned char* R, long r) {
        char* out = nullptr;
        int n = 0;
        if (!(out = room_for(l * r))) return nullptr;
        for (long i = 0; i < l; ++i)
            for (long j = 0; j < r; ++j) {
                if (n >= kMaxElements) {
                    fail(kPatTemplateLimit);
                    i = l;
                    break;
                }
                // Position 1 shifts by nothing, hence the subtraction of the origin. Positions 3
                // and 7 sum to 9, which wraps to 1. The whole of R is written for each element of
                // L, so with digits at their own positions "12" by "13" gives "1324".
                int p = pos(L[i]) + pos(R[j]) - kIndexOrigin;
                if (p >= kIndexOrigin + kModulo) p -= kModulo;
                // A sum outside the table names no character: the
                // alphabet's placeholder stands for it.
                out[n++] = char(p >= 0 && p <= 255 ? seqtrn[p] : seqtrn[0]);
            }
        out[n] = 0;
        return out;
    }

    // `repeat`: L written R times.
    char* expandRepeat(const unsigned char* L, long l, const unsigned char* R) {
        char* out = nullptr;
        int n = 0;
        const unsigned char* q = R;
        long count;
        // The whole right operand must be a number; anything after the digits makes it an error.
        if (!ReadNumber(q, count) || *q != 0) {
            fail(kPatRepeatNotNumber);
            return nullptr;
        }
        if (count < 1 || count > kLimit) {
            fail(kPatRepeatRange);
            return nullptr;
        }
        if (!(out = room_for(l * count))) return nullptr;
        for (long k = 0; k < count; ++k)
            for (long i = 0; i < l; ++i) {
                if (n >= kMaxElements) {
                    fail(kPatRepeatLimit);
                    k = count;
                    break;
                }
                out[n++] = char(L[i]);
            }
        out[n] = 0;
        return out;
    }

    // `palindrome`: L, then L backwards without its ends.
    char* expandPalindrome(const unsigned char* L, long l) {
        char* out = nullptr;
        int n = 0;
        // A single element is itself: room for at least l elements.
        if (!(out = room_for(std::max(2 * l - 2, l)))) return nullptr;
        for (long i = 0; i < l && n < kMaxElements; ++i) out[n++] = char(L[i]);
        // Leaving out both ends keeps the turning points single when the result is repeated:
        // "1234" becomes "123432". One or two elements come out unchanged.
        for (long i = l - 2; i >= 1; --i) {
            if (n >= kMaxElements) {
                fail(kPatPalindromeLimit);
                break;
            }
            out[n++] = char(L[i]);
        }
        out[n] = 0;
        return out;
    }

    // `upto` and `downto`: L, the walk from its last element to R's first, then
    // the rest of R.
    char* expandWalk(const Token* t, const unsigned char* L, long l,
                     const unsigned char* R, long r) {
        char* out = nullptr;
        int n = 0;
        const bool rising = t->code == kUpto;
        // The steps include R's first element, hence the -1 in the room below. From "12" to "45"
        // the walk takes 2 steps, and 2 + 2 + 2 - 1 = 5 elements give "12345".
        const int steps = countwalk(L[l - 1], R[0], t->primes, rising);
        if (!(out = room_for(l + r + steps - 1))) return nullptr;
        for (long i = 0; i < l; ++i) out[n++] = char(L[i]);
        // A walk or a rest that the length limit cuts ends the result there.
        if (putwalk(out, n, L[l - 1], R[0], t->primes, rising)) {
            // The rest of R is copied whole or not at all; if it does not fit, the result ends
            // with the walk's target.
            if (n + r > kLimit)
                fail(rising ? kPatRisingLimit : kPatFallingLimit);
            else
                for (long i = 1; i < r; ++i) out[n++] = char(R[i]);
        }
        out[n] = 0;
        return out;
    }

    // `concat`: L followed by R.
    char* expandConcat(const unsigned char* L, long l, const unsigned char* R, long r) {
        char* out = nullptr;
        int n = 0;
        if (!(out = room_for(l + r))) return nullptr;
        // This is the one operator that can be reached with an empty operand, and it then returns
        // the other side.
        for (long i = 0; i < l + r; ++i) {
            if (n >= kMaxElements) {
                fail(kPatConcatLimit);
                break;
            }
            out[n++] = char(i < l ? L[i] : R[i - l]);
        }
        out[n] = 0;
        return out;
    }

    // `updown` and `downup`: the walks between the elements of L and R in
    // turn, each the other way from the one before.
    char* expandZigzag(const Token* t, const unsigned char* L, long l,
                       const unsigned char* R, long r) {
        char* out = nullptr;
        int n = 0;
        const bool first = t->code == kUpdown; // the direction of the first walk
        long w = 1;
        // The same walks run twice, first to measure and then to write. Counting stops once the
        // sum passes 1,021, since the room no longer grows by then.
        zigzag(L, l, R, r, first, [&](unsigned char a, unsigned char b, bool rising) {
            w += countwalk(a, b, t->primes, rising);
            return w <= kUnreached;
        });
        if (!(out = room_for(w))) return nullptr;
        // Walks do not write their starting element, so the first one is placed here. Each later
        // start is the target of the walk before it.
        out[n++] = char(L[0]);
        zigzag(L, l, R, r, first, [&](unsigned char a, unsigned char b, bool rising) {
            return putwalk(out, n, a, b, t->primes, rising);
        });
        out[n] = 0;
        return out;
    }

    // `interleave`: an element of L and one of R in turn, the shorter repeated.
    char* expandInterleave(const unsigned char* L, long l, const unsigned char* R, long r) {
        char* out = nullptr;
        int n = 0;
        // The longer side sets the number of pairs: "123" with "45" gives "142534".
        const long pairs = std::max(l, r);
        if (!(out = room_for(2 * pairs))) return nullptr;
        for (long k = 0; k < pairs; ++k) {
            // One test covers both writes only because the limit is even and n grows by two. An
            // odd limit would let the second write pass it.
            if (n >= kMaxElements) {
                fail(kPatInterleaveLimit);
                break;
            }
            out[n++] = char(l < r ? L[k % l] : L[k]);
            out[n++] = char(l < r ? R[k] : R[k % r]);
        }
        out[n] = 0;
        return out;
    }

    // `permute`: the elements of L moved by the positions of R, block by block.
    char* expandPermute(const unsigned char* L, long l, const unsigned char* R, long r) {
        char* out = nullptr;
        int n = 0;
        if (!(out = room_for(l))) return nullptr;
        for (long i = 0; i < l; ++i) {
            // The start of the current block plus the zero-based position picks the source. With
            // digits at their own positions, "abcdef" by "321" gives "cbafed". In a last,
            // incomplete block the index wraps to the start of L.
            long at = (i - i % r + pos(R[i % r]) - kIndexOrigin) % l;
            // Position 0 gives -1 in the first block; it wraps to the last element.
            if (at < 0) at += l;
            out[n++] = char(L[at]);
        }
        out[n] = 0;
        return out;
    }

    // `extend`: L repeated to the length R gives.
    char* expandExtend(const unsigned char* L, long l, const unsigned char* R) {
        char* out = nullptr;
        int n = 0;
        const unsigned char* q = R;
        long count;
        // Unlike repeat, this reads the leading digits and ignores what follows them.
        if (!ReadNumber(q, count) || count < 1 || count > 1023) {
            fail(kPatBadNumber);
            return nullptr;
        }
        if (!(out = room_for(count))) return nullptr;
        for (long i = 0; i < count; ++i) {
            // Lengths above what a result holds are cut there.
            if (n >= kMaxElements) {
                fail(kPatExtendLimit);
                break;
            }
            // L starts over when it runs out, so "123" extended to 7 gives "1231231"; a length
            // below that of L shortens it.
            out[n++] = char(L[i % l]);
        }
        out[n] = 0;
        return out;
    }

    // `pbox`: for each element of L, the element of R at its position.
    char* expandPbox(const unsigned char* L, long l, const unsigned char* R, long r) {
        char* out = nullptr;
        int n = 0;
        if (!(out = room_for(l))) return nullptr;
        for (long i = 0; i < l; ++i) {
            // A position outside R keeps the element as it is.
            const int at = pos(L[i]) - kIndexOrigin;
            out[n++] = char(at >= 0 && at < r ? R[at] : L[i]);
        }
        out[n] = 0;
        return out;
    }

    // `reverse`: L backwards.
    char* expandReverse(const unsigned char* L, long l) {
        char* out = nullptr;
        int n = 0;
        if (!(out = room_for(l))) return nullptr;
        for (long i = l - 1; i >= 0; --i) {
            if (n >= kMaxElements) {
                fail(kPatReverseLimit);
                break;
            }
            out[n++] = char(L[i]);
        }
        out[n] = 0;
        return out;
    }

    // `rotate`: L turned by the number R gives.
    char* expandRotate(const unsigned char* L, long l, const unsigned char* R) {
        char* out = nullptr;
        int n = 0;
        const unsigned char* q = R;
        const bool negative = *q == '-';
        if (negative) ++q;
        long by;
        if (!ReadNumber(q, by)) {
            fail(kPatBadNumber);
            return nullptr;
        }
        if (negative) by = -by;
        if (!(out = room_for(l))) return nullptr;
        for (long i = 0; i < l; ++i) {
            if (n >= kMaxElements) {
                fail(kPatRotateLimit);
                break;
            }
            // A positive number turns to the right: "1234" turned by 1 gives "4123", since index 0
            // takes element -1, which is element 3.
            long at = (i - by) % l;
            // The remainder of a negative number is negative or zero in C++, so it is brought back
            // into range.
            if (at < 0) at += l;
            out[n++] = char(L[at]);
        }
        out[n] = 0;
        return out;
    }

    // Expands a node; null on an error that fails the expansion.
    char* expand(Token* t) {
        // A literal's text is handed out without a copy, so results must be treated as read-only.
        // Each operator writes its result into new room.
        if (t->kind == kLiteral) return t->text;
        const unsigned char* L = reinterpret_cast<const unsigned char*>(expand(t->left));
        if (!L) return nullptr;
        const unsigned char* R = nullptr;
        if (!IsPostfix(t->code)) {
            R = reinterpret_cast<const unsigned char*>(expand(t->right));
            if (!R) return nullptr;
        }
        // Lengths end at the first zero byte. The test that follows also protects the expansions
        // that divide by a length or read the first or last element of an operand.
        const long l = long(std::strlen(reinterpret_cast<const char*>(L)));
        const long r = R ? long(std::strlen(reinterpret_cast<const char*>(R))) : 0;
        // Every operator but concatenation gives nothing of an empty operand.
        if (t->code != kConcat && (l == 0 || (R && r == 0))) return allocstrlen(1);
        switch (t->code) {
        case kBlock: return expandBlock(L, l, R, r);
        case kTemplate: return expandTemplate(L, l, R, r);
        case kRepeat: return expandRepeat(L, l, R);
        case kPalindrome: return expandPalindrome(L, l);
        case kUpto:
        case kDownto: return expandWalk(t, L, l, R, r);
        case kConcat: return expandConcat(L, l, R, r);
        case kDownup:
        case kUpdown: return expandZigzag(t, L, l, R, r);
        case kInterleave: return expandInterleave(L, l, R, r);
        case kPermute: return expandPermute(L, l, R, r);
        case kExtend: return expandExtend(L, l, R);
        case kPbox: return expandPbox(L, l, R, r);
        case kReverse: return expandReverse(L, l);
        case kRotate: return expandRotate(L, l, R);
        default: ::error("PatLang: bparse opcode failed"); return nullptr;
        }
    }

    // The walks of a zigzag in order; `walk` answers false to end it.
    template <class Walk>
    static void zigzag(const unsigned char* L, long l, const unsigned char* R, long r, bool rising, Walk walk) {
        // The longer side is walked once while p cycles through the shorter. With L "12" and R
        // "54", starting upward, the walks are 1 to 5, 5 down to 2, and 2 to 4, which gives
        // "1234543234".
        long p = 0;
        if (l < r) {
            for (long k = 0; k < r; ++k) {
                // The start is saved before p moves on, because the return walk below leads to the
                // next element of L.
                const unsigned char from = L[p];
                p = (p + 1) % l;
                if (!walk(from, R[k], rising)) return;
                // No return walk follows the last element, so the result ends on R's side.
                if (k + 1 < r && !walk(R[k], L[p], !rising)) return;
            }
        } else {
            for (long k = 0; k < l; ++k) {
                if (!walk(L[k], R[p], rising)) return;
                if (k + 1 < l && !walk(R[p], L[k + 1], !rising)) return;
                p = (p + 1) % r;
            }
        }
    }
};

WeavePatternLanguage::WeavePatternLanguage() : mImpl(new Impl) {
    // fail writes through owner, so it must be set before anything is parsed.
    mImpl->owner = this;
    initpats();
}

WeavePatternLanguage::~WeavePatternLanguage() {
    delete mImpl;
}

// Empties all the pools, which ends the life of any text or token still pointing into them. The
// alphabet tables are left alone.
void WeavePatternLanguage::initpats() {
    mImpl->tokenCount = 0;
    mImpl->frameCount = 0;
    mImpl->stringUsed = 0;
    mImpl->exprstack = nullptr;
    for (int c = 0; c < 256; ++c) mImpl->classify[c] = IsAlnum(static_cast<unsigned char>(c)) ? 1 : 0;
}

void WeavePatternLanguage::sequence_definition(const char* def) {
    // Both tables are cleared first, so no character of an earlier alphabet keeps its position. A
    // null definition leaves every character at position 0. The cycle uses positions 1 to 8, so an
    // alphabet needs nine characters to fill it; an unfilled entry would end a result as a zero
    // byte.
    std::memset(mImpl->maptrn, 0, sizeof mImpl->maptrn);
    std::memset(mImpl->seqtrn, 0, sizeof mImpl->seqtrn);
    if (!def) return;
    // Positions are bytes: an alphabet is at most 255 characters.
    for (int i = 0; def[i] != 0 && i < 255; ++i) {
        const auto c = static_cast<unsigned char>(def[i]);
        // If a character occurs twice, its later position wins here, while seqtrn keeps it at
        // both.
        mImpl->maptrn[c] = static_cast<unsigned char>(i);
        // Words are lower-cased by the scanner, so a capital in the alphabet must be found under
        // its small letter too.
        if (c >= 'A' && c <= 'Z') mImpl->maptrn[c + ('a' - 'A')] = static_cast<unsigned char>(i);
        mImpl->seqtrn[i] = c;
    }
}

std::optional<std::string> WeavePatternLanguage::getpat(const char* text) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Errors describe the latest call only, so they are cleared even when the text turns out to be
    // null. That case returns no value and records no error.
    mFirstError = 0;
    mErrors.clear();
    Impl& m = *mImpl;
    if (!text || !m.parse(reinterpret_cast<const unsigned char*>(text))) return std::nullopt;
    Impl::Frame* f = m.exprstack;
    if (!f) {
        m.fail(kPatNoExpression);
        return std::nullopt;
    }
    // A text that is empty or holds only blanks arrives here with no operand.
    if (!f->operands) {
        m.fail(kPatEmpty);
        return std::nullopt;
    }
    // More than one value is left, as in "1 2", and no operator joins them.
    if (f->operands->below) {
        m.fail(kPatOperandsWithoutOperator);
        return std::nullopt;
    }
    const char* result = m.expand(f->operands);
    if (!result) {
        if (mErrors.empty()) ::error("PatLang: getpat failed");
        return std::nullopt;
    }
    // The result is copied out because the pool behind it will be reused. It may be a text cut at
    // a length limit, so a caller that cares must look at the recorded errors as well as at the
    // value.
    return std::string(result);
}

std::optional<std::string> WeavePatternLanguage::getpat_with_alerts(const char* text, int16_t context) {
    mImpl->contextstring = context;
    mImpl->syntaxalerts = true;
    std::optional<std::string> result = getpat(text);
    // Switched off again so that later plain getpat calls record their errors without showing
    // notes.
    mImpl->syntaxalerts = false;
    return result;
}

void WeavePatternLanguage::string_to_index(unsigned char* buffer, int16_t length) const {
    // Turns characters into zero-based indices in place, so the buffer must not be converted
    // twice. With digits at their own positions "1" becomes 0 and "8" becomes 7; a character at
    // position 0 wraps to 255.
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<unsigned char>(mImpl->maptrn[buffer[i]] - kIndexOrigin);
}

void initpats() {
    PatternLanguage().initpats();
}
void sequence_definition(const char* def) {
    PatternLanguage().sequence_definition(def);
}
std::optional<std::string> getpat(const char* text) {
    return PatternLanguage().getpat(text);
}
std::optional<std::string> getpat_with_alerts(const char* text, int16_t context) {
    return PatternLanguage().getpat_with_alerts(text, context);
}
void string_to_index(unsigned char* buffer, int16_t length) {
    PatternLanguage().string_to_index(buffer, length);
}

bool expand_pattern(const char* text, const char* alphabet, std::vector<uint8_t>& indices) {
    WeavePatternLanguage& language = PatternLanguage();
    // The order matters: the pools are emptied and the alphabet set before the text is expanded,
    // and the same alphabet must still be in place for string_to_index. It stays set in the shared
    // language object afterwards.
    language.initpats();
    language.sequence_definition(alphabet);
    std::optional<std::string> result = language.getpat(text);
    // Cleared before the result is tested, so a failed pattern leaves the caller an empty list
    // instead of old indices.
    indices.clear();
    if (!result) return false;
    indices.assign(result->begin(), result->end());
    language.string_to_index(indices.data(), int16_t(indices.size()));
    return true;
}

} // namespace Zantiq::Orvella::Content
