// Any JSON as a stored note document, loaded into the editor's controller: reading it back gives the
// normalised document, the plain text agrees with it position for position, and edits driven by the
// input keep both in step.
#include "document/document_reader.h"
#include "document/normalized_document.h"
#include "ui/richtext/rich_text_controller.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Holds after loading and after every edit. The final newline also means the length is at least 1,
// which the edit loop relies on when it takes a remainder by it.
void checkConsistent(const hl::richtext::RichTextController &controller)
{
    const hl::document::NoteDocument document = controller.document();
    check(document == hl::document::normalized(document));
    check(document.plainText() == controller.plainText());
    check(document.length() == controller.length());
    check(controller.plainText().endsWith(u'\n'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must be set before the application object is built, since that is when Qt picks its platform
    // plugin; "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so that the one application object lasts through all the inputs that follow.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the fuzzer's buffer without copying it, so it must not be used after this call
    // returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument json = QJsonDocument::fromJson(bytes);
    if (!json.isArray())
        return 0;
    const hl::document::NoteDocument stored = hl::document::readDocument(json.array()).document;
    hl::richtext::RichTextController controller;
    controller.setDocument(stored);
    check(controller.document() == hl::document::normalized(stored));
    checkConsistent(controller);

    // The input's bytes also pick a few edits.
    for (qsizetype i = 0; i + 2 < qMin<qsizetype>(size, 24); i += 3) {
        // Read again for each edit, because the edit before may have changed it.
        const int length = controller.length();
        // Three bytes make one edit, at most eight per input. For "[1]" the bytes are 91, 49 and
        // 93: index 91 % length, count 49 % 4 = 1, and 93 % 5 = 3, the list format.
        const int index = uint8_t(bytes.at(i)) % length;
        // From 0 to 3, and not clipped to the text: at the last index a count of 3 reaches past
        // the end, which the controller has to cope with.
        const int count = uint8_t(bytes.at(i + 1)) % 4;
        switch (uint8_t(bytes.at(i + 2)) % 5) {
        case 0:
            controller.replaceText(index, count, QStringLiteral("가\n😀"), index);
            break;
        case 1:
            controller.replaceEmbed(index, count,
                                    hl::document::Embed::image(QStringLiteral("https://x/y.png")), {}, index);
            break;
        case 2:
            controller.formatText(index, count, QStringLiteral("bold"), true);
            break;
        case 3:
            controller.formatText(index, count, QStringLiteral("list"), QStringLiteral("checked"));
            break;
        default:
            // May be the first edit picked, when no edit has been made that it could take back.
            controller.undo();
            break;
        }
        checkConsistent(controller);
    }
    return 0;
}
