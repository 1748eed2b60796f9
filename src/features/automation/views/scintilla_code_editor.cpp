/*
 * Hosts a QScintilla editor inside a PythonCodeEditor and sets it up for Python: lexer, colours,
 * fonts, line numbers and indents of four spaces. The text lives in the field itself, which text
 * and setText read and write directly. Typing is passed on as the edited signal, while text put in
 * by setText is not, because m_settingText mutes the signal meanwhile. The widget's height follows
 * the line count through fitHeight, so the field grows with its text between a lower and an upper
 * limit.
 */
#include "features/automation/views/scintilla_code_editor.h"

#include "ui/theme_colors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QVBoxLayout>

// QScintilla's headers use Qt's bare keywords, which this project switches off.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexerpython.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <algorithm>

namespace hl {

namespace {

constexpr int minimumFieldHeight = 120;
constexpr int maximumFieldHeight = 1000;
constexpr int lineNumberWidth = 42;

// Python's lexer with the built-in names as its second word list, so they get their own colour.
class PythonLexer : public QsciLexerPython
{
public:
    using QsciLexerPython::QsciLexerPython;

    // QScintilla asks for each word list by number. Set 1 holds the language's keywords and comes
    // from the base class; words of set 2 are styled as HighlightedIdentifier, which the
    // constructor colours with codeBuiltin. The words are parted by spaces, so every continued
    // piece of the literal but the last needs its trailing space.
    const char *keywords(int set) const override
    {
        if (set == 2)
            return "abs all any bin bool bytearray bytes callable chr classmethod compile complex delattr "
                   "dict "
                   "dir divmod enumerate eval exec filter float format frozenset getattr globals hasattr "
                   "hash "
                   "help hex id input int isinstance issubclass iter len list locals map max memoryview min "
                   "next object oct open ord pow print property range repr reversed round set setattr slice "
                   "sorted staticmethod str sum super tuple type vars zip self";
        return QsciLexerPython::keywords(set);
    }
};

QFont codeFont(int pointSize)
{
    QFont font(QStringLiteral("Fira Code"), pointSize);
    // QFont accepts a family that is not installed and substitutes another without notice, so
    // QFontInfo checks what was really found. systemFont comes with its own size, hence the second
    // setPointSize.
    if (!QFontInfo(font).exactMatch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(pointSize);
    }
    return font;
}

} // namespace

ScintillaCodeEditor::ScintillaCodeEditor(QWidget *parent)
    : PythonCodeEditor(parent), m_field(new QsciScintilla(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    // setLexer does not take ownership, so the field is made the lexer's parent and deletes it.
    auto *lexer = new PythonLexer(m_field);
    const QFont font = codeFont(13);
    lexer->setDefaultFont(font);
    // Without a style number setFont, setPaper and setColor apply to all styles, so these calls
    // have to come before the per-style colours and italics, which they would otherwise overwrite.
    lexer->setFont(font);
    lexer->setDefaultPaper(theme::codeBackground);
    lexer->setPaper(theme::codeBackground);
    lexer->setDefaultColor(theme::codeText);
    lexer->setColor(theme::codeText);
    const struct
    {
        int style;
        QColor colour;
    } styles[] = {
        {QsciLexerPython::Comment, theme::codeComment},
        {QsciLexerPython::CommentBlock, theme::codeComment},
        {QsciLexerPython::Keyword, theme::codeKeyword},
        {QsciLexerPython::Number, theme::codeNumber},
        {QsciLexerPython::DoubleQuotedString, theme::codeString},
        {QsciLexerPython::SingleQuotedString, theme::codeString},
        {QsciLexerPython::TripleSingleQuotedString, theme::codeString},
        {QsciLexerPython::TripleDoubleQuotedString, theme::codeString},
        {QsciLexerPython::DoubleQuotedFString, theme::codeString},
        {QsciLexerPython::SingleQuotedFString, theme::codeString},
        {QsciLexerPython::TripleSingleQuotedFString, theme::codeString},
        {QsciLexerPython::TripleDoubleQuotedFString, theme::codeString},
        {QsciLexerPython::UnclosedString, theme::codeString},
        {QsciLexerPython::ClassName, theme::codeNumber},
        {QsciLexerPython::FunctionMethodName, theme::codeSymbol},
        {QsciLexerPython::Decorator, theme::codeSymbol},
        {QsciLexerPython::HighlightedIdentifier, theme::codeBuiltin},
        {QsciLexerPython::Operator, theme::codeText},
        {QsciLexerPython::Identifier, theme::codeText},
    };
    for (const auto &style : styles)
        lexer->setColor(style.colour, style.style);
    QFont italic = font;
    italic.setItalic(true);
    lexer->setFont(italic, QsciLexerPython::Comment);
    lexer->setFont(italic, QsciLexerPython::CommentBlock);
    m_field->setLexer(lexer);

    m_field->setUtf8(true);
    m_field->setIndentationsUseTabs(false);
    m_field->setIndentationWidth(4);
    m_field->setAutoIndent(true);
    m_field->setCaretForegroundColor(theme::codeText);
    m_field->setSelectionBackgroundColor(theme::selection);
    m_field->setMarginType(0, QsciScintilla::NumberMargin);
    m_field->setMarginWidth(0, lineNumberWidth);
    m_field->setMarginsFont(codeFont(11));
    m_field->setMarginsBackgroundColor(theme::codeBackground);
    m_field->setMarginsForegroundColor(theme::codeLineNumber);
    m_field->setMarginWidth(1, 0);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    connect(m_field, &QsciScintilla::linesChanged, this, &ScintillaCodeEditor::fitHeight);
    connect(m_field, &QsciScintilla::textChanged, this, [this] {
        if (!m_settingText)
            Q_EMIT edited(m_field->text());
    });
    fitHeight();
}

QWidget *ScintillaCodeEditor::field() const
{
    return m_field;
}

QString ScintillaCodeEditor::text() const
{
    return m_field->text();
}

void ScintillaCodeEditor::setText(const QString &text)
{
    // The field emits textChanged during its own setText, so the flag has to be up before the call
    // and down after it; otherwise loading a text would be reported as an edit.
    m_settingText = true;
    m_field->setText(text);
    m_settingText = false;
    fitHeight();
}

void ScintillaCodeEditor::fitHeight()
{
    // With a line height of 20, 3 lines give 76 and are raised to 120, 10 lines give 216, and 60
    // lines give 1216 and are cut to 1000, beyond which the field scrolls.
    const int lineCount = std::max(m_field->lines(), 1);
    setFixedHeight(
        std::clamp(lineCount * m_field->textHeight(0) + 16, minimumFieldHeight, maximumFieldHeight));
}

} // namespace hl

#include "moc_scintilla_code_editor.cpp"
