#pragma once

#include <QString>
#include <QWidget>

class QTabWidget;
class QTextEdit;

namespace hl {

class MarkdownView;

// Where an insertion leaves the text and the caret.
struct MarkdownInsertion
{
    QString text;
    int caret = 0;
};

// The Markdown description field of the save dialogs: an "Edit" tab with a toolbar of Markdown
// snippets and a "Preview" tab that renders the text. It starts empty; its example text is only a
// hint in the empty field, so it is never reported as the description.
class MarkdownDescriptionEditor : public QWidget
{
    Q_OBJECT
public:
    static const QString exampleText;

    explicit MarkdownDescriptionEditor(QWidget *parent = nullptr);

    QString text() const;
    // Inserts `syntax` at the caret (at the end while the field never had one), "{}" replaced by
    // `placeholder` when one is given, and leaves the caret after it.
    void _insertMarkdownSyntax(const QString &syntax, const QString &placeholder = {});
    // The same on a plain text: before `offset`, the syntax, then the rest.
    static MarkdownInsertion insertedAt(const QString &text, int offset, const QString &syntax,
                                        const QString &placeholder);

Q_SIGNALS:
    // The whole text, on every edit and every move of the caret or the selection.
    void changed(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolbar();
    void showPreview();

    QTabWidget *m_tabs;
    QWidget *m_toolbar;
    QTextEdit *m_editor;
    MarkdownView *m_preview;
    bool m_hadCaret = false;
    // Until the text first changes the field shows the example, and so does the preview.
    bool m_edited = false;
};

} // namespace hl
