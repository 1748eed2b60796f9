/*
 * Scans an embeddings answer by recursive descent, with one cursor moving forward over the bytes.
 * The scanner collects the items of "data" as they stand, with a missing or unusable index or
 * embedding left empty, and throws at once on malformed JSON. read() then judges the items: it
 * checks their number, puts each vector in the slot its index names and refuses gaps and repeats.
 * The scanner points into the caller's bytes, so these must stay alive and unchanged during the
 * read.
 */
#include "features/ai/services/embeddings_answer_reader.h"

#include "base/error/app_exception.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <system_error>

namespace hl {

namespace {

// Deeper values than this in members the reader skips are refused rather than followed.
constexpr int answerNestingLimit = 64;

AppException noNumberInEmbedding()
{
    return AppException(QStringLiteral("The embeddings answer holds a value that is no number."));
}

AppException wronglyNumbered()
{
    return AppException(QStringLiteral("The embeddings answer numbers its embeddings wrongly."));
}

// Either field stays empty when its member is missing or of the wrong kind; read() turns that into
// an error.
struct AnswerItem
{
    std::optional<qsizetype> index;
    std::optional<QList<double>> embedding;
};

// A cursor over the answer's bytes that knows the JSON grammar.
class AnswerScanner
{
public:
    explicit AnswerScanner(QByteArrayView body)
        : m_begin(body.data()), m_at(body.data()), m_end(body.data() + body.size())
    {
    }

    // An answer that is valid JSON but has no "data" array gives an empty list, which read() then
    // reports as a wrong count. If "data" arrays repeat, the last one counts.
    QList<AnswerItem> items()
    {
        QList<AnswerItem> found;
        skipSpace();
        if (peek() == '{') {
            readMembers([&](const QByteArray &key) {
                if (key == "data" && peek() == '[')
                    found = readItems();
                else
                    skipValue(1);
            });
        } else {
            // The depth passed to skipValue() follows the real nesting: 0 for the answer itself, 1
            // for its members, 2 for items of "data", 3 for members of an item.
            skipValue(0);
        }
        skipSpace();
        if (m_at != m_end)
            fail("text after the answer");
        return found;
    }

private:
    // Reports the cursor's offset, so a caller should leave the cursor on the offending byte.
    [[noreturn]] void fail(const char *what) const
    {
        throw AppException(QStringLiteral("The embeddings answer is no valid JSON: %1 at offset %2")
                               .arg(QLatin1String(what))
                               .arg(m_at - m_begin));
    }

    // Gives '\0' at the end, so comparing with a JSON character needs no separate end check. A
    // real zero byte looks the same; where the difference matters, m_at is compared with m_end.
    char peek() const { return m_at < m_end ? *m_at : '\0'; }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    void expect(char wanted, const char *what)
    {
        skipSpace();
        if (peek() != wanted)
            fail(what);
        ++m_at;
    }

    // Calls `onMember` with each key of the object at the cursor, the cursor on the member's value;
    // `onMember` must consume the value.
    template<typename OnMember>
    void readMembers(OnMember onMember)
    {
        expect('{', "an object expected");
        skipSpace();
        if (peek() == '}') {
            ++m_at;
            return;
        }
        for (;;) {
            skipSpace();
            const QByteArray key = readString();
            expect(':', "':' expected");
            skipSpace();
            onMember(key);
            skipSpace();
            // After a comma the loop demands another key, so {"a":1,} fails with "a string
            // expected".
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            expect('}', "',' or '}' expected");
            return;
        }
    }

    QList<AnswerItem> readItems()
    {
        QList<AnswerItem> items;
        qsizetype dimensions = 0;
        expect('[', "an array expected");
        skipSpace();
        if (peek() == ']') {
            ++m_at;
            return items;
        }
        for (;;) {
            skipSpace();
            items.append(readItem(dimensions));
            // Remembers the size for the next item, so vectors of equal length after the first are
            // allocated once.
            if (items.last().embedding)
                dimensions = items.last().embedding->size();
            skipSpace();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            expect(']', "',' or ']' expected");
            return items;
        }
    }

    AnswerItem readItem(qsizetype dimensions)
    {
        AnswerItem item;
        if (peek() != '{') {
            // An item that is no object comes back with no index, which read() refuses as wrongly
            // numbered.
            skipValue(2);
            return item;
        }
        // Members may come in any order; a repeated one replaces the earlier value.
        readMembers([&](const QByteArray &key) {
            if (key == "index")
                item.index = readIndex();
            else if (key == "embedding")
                item.embedding = readEmbedding(dimensions);
            else
                skipValue(3);
        });
        return item;
    }

    // A whole non-negative number; anything else is kept as no index.
    std::optional<qsizetype> readIndex()
    {
        if (!startsNumber()) {
            skipValue(3);
            return std::nullopt;
        }
        const double value = readNumber();
        // The range is tested before the cast, because converting a double that does not fit an
        // integer is undefined. 3.0 counts as 3, while 2.5 and -1 give no index.
        if (value < 0 || value > 1e9 || value != double(qsizetype(value)))
            return std::nullopt;
        return qsizetype(value);
    }

    // The numbers go into the list's own storage, sized for the dimensions of the vectors before.
    std::optional<QList<double>> readEmbedding(qsizetype dimensions)
    {
        if (peek() != '[') {
            skipValue(3);
            return std::nullopt;
        }
        ++m_at;
        // The floor of 16 keeps the doubling below working when no size is known. A first vector
        // of 1536 numbers grows 16, 32 and so on to 2048 and is cut to 1536 at the end; the next
        // one starts at 1536.
        QList<double> vector(qMax<qsizetype>(dimensions, 16));
        double *out = vector.data();
        qsizetype count = 0;
        skipSpace();
        if (peek() == ']') {
            ++m_at;
            return QList<double>();
        }
        for (;;) {
            skipSpace();
            if (!startsNumber()) {
                // A string, array, object or literal is a JSON value of the wrong kind, so
                // [0.1,null] gets the "no number" error and [0.1,] the "no valid JSON" one. The
                // zero byte is excluded because strchr() also matches the terminator.
                if (m_at < m_end && *m_at != '\0' && std::strchr("\"[{tfn", *m_at))
                    throw noNumberInEmbedding();
                fail("a value expected");
            }
            if (count == vector.size()) {
                vector.resize(count * 2);
                // Resizing may move the storage, so the raw pointer must be fetched again.
                out = vector.data();
            }
            out[count++] = readNumber();
            skipSpace();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            expect(']', "',' or ']' expected");
            vector.resize(count);
            return vector;
        }
    }

    bool startsNumber() const
    {
        const char first = peek();
        return first == '-' || (first >= '0' && first <= '9');
    }

    // JSON's number grammar: from_chars reads the digits, and the few forms it takes that JSON
    // does not (a leading zero, "1.", "-inf") are refused here; a dangling exponent ("1e") is left
    // unread and refused by whatever reads next.
    double readNumber()
    {
        const char *start = m_at;
        const char *digits = *start == '-' ? start + 1 : start;
        // Demanding a digit first keeps "-inf" and "-nan" away from from_chars, which would accept
        // them.
        if (digits == m_end || *digits < '0' || *digits > '9')
            fail("a digit expected");
        double value = 0;
        const std::from_chars_result read = std::from_chars(start, m_end, value);
        if (read.ec == std::errc::result_out_of_range)
            fail("a number out of range");
        if (read.ec != std::errc())
            fail("a number expected");
        // "-012" is refused, "0" and "0.5" pass. Only characters that from_chars consumed are
        // looked at.
        if (*digits == '0' && digits + 1 < read.ptr && digits[1] >= '0' && digits[1] <= '9')
            fail("a number with a leading zero");
        // The search ends where the number ended, so a later number's point is not found. "1." and
        // "1.e5" are refused.
        const void *point = std::memchr(digits, '.', size_t(read.ptr - digits));
        if (point) {
            const char *after = static_cast<const char *>(point) + 1;
            if (after == read.ptr || *after < '0' || *after > '9')
                fail("a digit expected after '.'");
        }
        // Moved only after every check, so a refused number is reported at its first character.
        m_at = read.ptr;
        return value;
    }

    // The string at the cursor, its escapes decoded; the bytes of the answer itself when it has none.
    QByteArray readString()
    {
        if (peek() != '"')
            fail("a string expected");
        const char *start = ++m_at;
        bool escaped = false;
        for (;;) {
            if (m_at == m_end)
                fail("an unterminated string");
            // Unsigned, because bytes of non-ASCII UTF-8 text are negative where char is signed
            // and would pass for control characters.
            const unsigned char c = static_cast<unsigned char>(*m_at);
            if (c == '"')
                break;
            if (c < 0x20)
                fail("a control character in a string");
            if (c == '\\') {
                escaped = true;
                skipEscape();
                continue;
            }
            ++m_at;
        }
        const char *stop = m_at++;
        // The key shares the answer's bytes without a copy and is valid only as long as they are.
        if (!escaped)
            return QByteArray::fromRawData(start, stop - start);
        // Rare in an answer's keys: decoded by Qt, which knows every escape.
        const QByteArray literal = '[' + QByteArray(start - 1, stop - start + 2) + ']';
        // The literal includes both quotes again and stands in an array, so that it parses as a
        // whole document.
        return QJsonDocument::fromJson(literal).array().first().toString().toUtf8();
    }

    // Checks only the escape's form and steps over it. Consuming \" here keeps readString() from
    // taking that quote for the end of the string.
    void skipEscape()
    {
        ++m_at; // the backslash
        if (m_at == m_end)
            fail("an unterminated string");
        const char kind = *m_at++;
        if (kind == 'u') {
            for (int i = 0; i < 4; ++i, ++m_at) {
                if (m_at == m_end || !std::isxdigit(static_cast<unsigned char>(*m_at)))
                    fail("four hex digits expected after \\u");
            }
        } else if (!std::strchr("\"\\/bfnrt", kind) || kind == '\0') {
            // Steps back so that the reported offset is that of the unknown character.
            --m_at;
            fail("an unknown escape");
        }
    }

    // Does not look at what follows the word: in "truex" the x is refused by whatever reads next.
    void skipLiteral(const char *word)
    {
        const size_t length = std::strlen(word);
        if (size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            fail("a value expected");
        m_at += qsizetype(length);
    }

    void skipValue(int depth)
    {
        // Bounds the recursion, and with it the stack used on deeply nested input. Depth 64 is
        // still read, 65 is refused.
        if (depth > answerNestingLimit)
            fail("values nested too deep");
        skipSpace();
        switch (peek()) {
        case '{':
            readMembers([&](const QByteArray &) { skipValue(depth + 1); });
            return;
        case '[':
            ++m_at;
            skipSpace();
            // The empty array is handled apart because the loop below demands a value each time
            // round.
            if (peek() == ']') {
                ++m_at;
                return;
            }
            for (;;) {
                skipValue(depth + 1);
                skipSpace();
                if (peek() == ',') {
                    ++m_at;
                    continue;
                }
                expect(']', "',' or ']' expected");
                return;
            }
        case '"':
            readString();
            return;
        case 't':
            skipLiteral("true");
            return;
        case 'f':
            skipLiteral("false");
            return;
        case 'n':
            skipLiteral("null");
            return;
        default:
            if (!startsNumber())
                fail(m_at == m_end ? "a value expected before the end" : "a value expected");
            readNumber();
        }
    }

    const char *m_begin;
    const char *m_at;
    const char *m_end;
};

} // namespace

QList<QList<double>> EmbeddingsAnswerReader::read(QByteArrayView body, qsizetype expected)
{
    QList<AnswerItem> items = AnswerScanner(body).items();
    if (items.size() != expected)
        throw AppException(QStringLiteral("The embeddings answer holds %1 embeddings for %2 texts.")
                               .arg(items.size())
                               .arg(expected));
    QList<QList<double>> vectors(expected);
    QList<bool> filled(expected, false);
    for (AnswerItem &item : items) {
        const qsizetype index = item.index.value_or(-1);
        // With exactly `expected` items, each in range and none repeated, every slot ends up
        // filled, so no check for gaps follows. For three texts, indexes 2, 0, 0 fail at the
        // second 0; a missing index becomes -1 and fails too.
        if (index < 0 || index >= expected || filled[index])
            throw wronglyNumbered();
        if (!item.embedding)
            throw AppException(QStringLiteral("The embeddings answer holds no embedding."));
        vectors[index] = std::move(*item.embedding);
        filled[index] = true;
    }
    return vectors;
}

} // namespace hl
