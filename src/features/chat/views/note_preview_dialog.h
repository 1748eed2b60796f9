#pragma once

#include "features/ai/models/note_reference.h"

#include <QDialog>
#include <QString>

#include <optional>

#include <QCoroTask>

class QStackedLayout;
class QLabel;

namespace hl {

class ProviderContainer;

// A note an answer referred to, loaded anew and shown read-only with the note preview's embeds. The
// header shows the author and the date and likes the reference carries (not reloaded); the body the
// note as it is now, or why it could not be loaded.
class NotePreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NotePreviewDialog(ProviderContainer &providers, NoteReference note, QWidget *parent = nullptr);

    const NoteReference &note() const { return m_note; }
    bool isLoading() const { return m_isLoading; }
    // The failure shown in the body, or empty.
    QString errorText() const { return m_error.value_or(QString()); }

Q_SIGNALS:
    // The load ended, either way.
    void loadFinished();

private:
    QCoro::Task<void> _loadNote();
    void render();

    NoteReference m_note;
    ProviderContainer &m_providers;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    QStackedLayout *m_body;
    QLabel *m_errorLabel;
    QWidget *m_documentHost;
};

} // namespace hl
