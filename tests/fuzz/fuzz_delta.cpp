// Any JSON as a stored note document: reading it and every text form of it must never crash, and
// reading must keep what it was given.
#include "document/content_text.h"
#include "document/delta_to_markdown.h"
#include "document/document_reader.h"
#include "document/normalized_document.h"
#include "document/text_inserts.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Unlike assert, this stays active when NDEBUG is defined, and the abort is what libFuzzer reports
// as a crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void exercise(const QJsonValue &content)
{
    using namespace hl::document;
    // These three calls only have to return; their results are not compared with anything.
    contentText(content);
    textForm(content);
    joinedTextInserts(content);
    if (const auto line = singleLineText(content))
        check(!line->contains(u'\n'));
    // An array must come back from toJson unchanged, even where its entries make no sense as a
    // document. Any other value must give an empty document and at least one reported problem.
    const DocumentParseResult read = readDocument(content);
    const NoteDocument &document = read.document;
    if (content.isArray())
        check(QJsonValue(document.toJson()) == content);
    else
        check(document.isEmpty() && !read.problems.isEmpty());
    const QString plain = document.plainText();
    check(plain.size() == document.length());
    document.plainText(NoteDocument::EmbedText::Builders);
    check(!document.title().isEmpty() && !document.title().contains(u'\n') &&
          !document.title().contains(QChar::ObjectReplacementCharacter));
    document.comparisonText();
    if (const auto position = document.imagePosition(QStringLiteral("x")))
        check(*position >= 0 && *position < document.length());
    deltaToMarkdown(document);
    const NoteDocument normal = normalized(document);
    // Normalising must settle in one pass: a second pass over its own result changes nothing.
    check(normal.plainText().endsWith(u'\n') && normalized(normal) == normal);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument json = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Input that is not valid JSON gives a null document, which is neither array nor object, and
    // is skipped.
    if (json.isArray()) {
        exercise(json.array());
    } else if (json.isObject()) {
        exercise(json.object());
        // Wrapped in an array, the same object takes the path of a document with a single entry
        // instead of the refusal above.
        exercise(QJsonArray{json.object()});
    }
    return 0;
}
