#pragma once

#include "features/notes/models/note_model.h"

#include <QDialog>
#include <QString>

#include <optional>

#include <QCoroTask>

class QLabel;
class QStackedLayout;

namespace hl {

class ProviderContainer;

// A note kept in a knowledge space, shown read-only as it is now. The space stores it as a file whose
// id names the note ("note_<uuid>_<milliseconds>"); the dialog takes the id back out, loads the note
// and shows it with the space viewer's embeds, under the file's name.
class NoteContentDialog : public QDialog
{
    Q_OBJECT
public:
    NoteContentDialog(ProviderContainer &providers, QString fileId, QString fileName,
                      QWidget *parent = nullptr);

    // The note id inside a space file id, wherever it stands; none when there is none.
    static std::optional<QString> _extractNoteIdFromFileId(const QString &fileId);

    bool isLoading() const { return m_isLoading; }
    const std::optional<NoteModel> &note() const { return m_note; }
    // The failure shown in the body, or empty.
    QString errorText() const { return m_error.value_or(QString()); }

Q_SIGNALS:
    // The load ended, either way.
    void loadFinished();

private:
    QCoro::Task<void> _loadNoteContent();
    QWidget *_buildNoteContent(const NoteModel &note);
    QWidget *buildFooter(const NoteModel &note);
    void render();

    QString m_fileId;
    QString m_fileName;
    ProviderContainer &m_providers;
    std::optional<NoteModel> m_note;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    QStackedLayout *m_body;
    QLabel *m_errorLabel;
    QWidget *m_contentHost;
    QWidget *m_footerHost;
};

} // namespace hl
