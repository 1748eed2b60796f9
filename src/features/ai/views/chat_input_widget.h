#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace hl {

class ElidedLabel;

// The note chat panel's input box: a header naming the active search mode with three mode toggles,
// and a growing text field with a send button. It holds no mode state: the host hands in the flags on
// every change (setModes) and decides what a toggle press does.
class ChatInputWidget : public QWidget
{
    Q_OBJECT
public:
    using Submit = std::function<void(const QString &)>;
    using Toggle = std::function<void()>;

    ChatInputWidget(Submit onSubmit, bool isWebSearch, bool isNoteSearch, bool isSpaceSearch,
                    Toggle onToggleWeb, Toggle onToggleNote, Toggle onToggleSpace, QString defaultModeText,
                    bool isPdfMode, QWidget *parent = nullptr);

    // The host's flags anew; the typed text stays.
    void setModes(bool isWebSearch, bool isNoteSearch, bool isSpaceSearch, const QString &defaultModeText,
                  bool isPdfMode);

    QString _getActiveSearchModeText() const;
    QColor _getActiveSearchModeColor() const;

    QPlainTextEdit *field() const { return m_field; }
    QToolButton *webToggle() const { return m_web; }
    QToolButton *noteToggle() const { return m_note; }
    QToolButton *spaceToggle() const { return m_space; }
    QPushButton *sendButton() const { return m_send; }

    // Trims the text; sends and clears it unless it is blank.
    void _submitMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void fitFieldHeight();

    Submit m_onSubmit;
    Toggle m_onToggleWeb;
    Toggle m_onToggleNote;
    Toggle m_onToggleSpace;
    bool m_isWebSearch;
    bool m_isNoteSearch;
    bool m_isSpaceSearch;
    QString m_defaultModeText;
    bool m_isPdfMode;

    QWidget *m_badge;
    QLabel *m_pdfIcon;
    ElidedLabel *m_modeLabel;
    QLabel *m_autoTag;
    QToolButton *m_web;
    QToolButton *m_note;
    QToolButton *m_space;
    QPlainTextEdit *m_field;
    QPushButton *m_send;
};

} // namespace hl
