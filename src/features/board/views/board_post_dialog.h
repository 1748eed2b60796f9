#pragma once

#include "base/async/exit_saves.h"
#include "features/board/models/board_model.h"

#include <QCoroTask>
#include <QDialog>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace hl {

class ProviderContainer;
class BusyButton;

namespace richtext {
class RichTextController;
class RichTextEditor;
} // namespace richtext

// A post being written: its title, its rich body with pictures, and the gallery it goes to. Pictures
// come from the image button or are dropped onto the body; each is uploaded when the post is saved
// and takes its own address. The save button takes no clicks while a save runs; a failed save keeps
// everything and says why.
class BoardPostDialog : public QDialog
{
    Q_OBJECT
public:
    // What a save that the server failed says.
    static const QString postFailedText;
    static const QString editFailedText;

    // The extensions a dropped picture may have (compared lower-cased).
    static bool isAcceptedImageFile(const QString &name);

    // Files dropped on the body, as the editor hands them over.
    void dropFiles(const QList<QUrl> &urls);
    // Whether the open dialog holds a title, body or gallery other than it was opened with. Quitting
    // the app asks first while it does: a post is stored only by its save button.
    bool hasUnsavedTyping() const;

protected:
    // `post` is the post being edited, or none for a new one.
    BoardPostDialog(ProviderContainer &providers, std::optional<BoardModel> post, bool isAnonymous,
                    std::optional<QString> alias, QWidget *parent);

private:
    QWidget *buildToolbar();
    void toggleFormat(const QString &key, const QJsonValue &value);
    void insertImage(const QString &path);
    QCoro::Task<void> imageButtonPressed();
    QCoro::Task<void> _saveItem();
    // The post to write, or none (after saying so) when a field is missing.
    std::optional<BoardModel> draft() const;

    ProviderContainer &m_providers;
    std::optional<BoardModel> m_post;
    bool m_isAnonymous;
    std::optional<QString> m_alias;
    QLineEdit *m_title;
    richtext::RichTextController *m_controller;
    richtext::RichTextEditor *m_editor;
    QComboBox *m_gallery;
    QPushButton *m_save;
    BusyButton *m_saving;
    // The local pictures put into the body in this dialog; only these are ever read and uploaded.
    QSet<QString> m_localFiles;
    // The fields as the dialog opened, to tell typing from an untouched post.
    QString m_openedTitle;
    QString m_openedBody;
    int m_openedGallery = -1;
    ExitSaves::Registration m_exitSave;
};

// A new post, anonymous (under `alias`, or "익명") when `isAnonymous`.
class BoardAddDialog : public BoardPostDialog
{
    Q_OBJECT
public:
    BoardAddDialog(ProviderContainer &providers, bool isAnonymous, std::optional<QString> alias,
                   QWidget *parent = nullptr);
};

// The author's post: title, body and gallery change; its author, anonymity, alias, likes and time of
// writing stay. Accepted once saved.
class BoardEditDialog : public BoardPostDialog
{
    Q_OBJECT
public:
    BoardEditDialog(ProviderContainer &providers, BoardModel post, QWidget *parent = nullptr);
};

} // namespace hl
