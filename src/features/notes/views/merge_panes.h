#pragma once

#include "base/state/subscription.h"
#include "features/notes/models/note_model.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class ProviderContainer;
class ReviewDocumentPane;

// The two panes of a merge request's review, side by side: "이전 노트", the note as it was when the
// request was made, and "포크된 노트", the proposed version coloured against it. Both follow their
// rows live. In the owner's review a note changed since then is compared as it is now instead.
class MergePanes : public QWidget
{
    Q_OBJECT
public:
    // `missingPreviousText`: what the left pane says when its row cannot be read; none keeps the
    // spinner there.
    MergePanes(ProviderContainer &providers, QString previousVersionId, QString forkedId,
               std::optional<QString> missingPreviousText, std::shared_ptr<richtext::ImageStore> images,
               QWidget *parent = nullptr);
    ~MergePanes() override;

    ReviewDocumentPane *previousPane() const { return m_previousPane; }
    ReviewDocumentPane *diffPane() const { return m_diffPane; }
    // The line above the panes that says the note changed since the request was made; hidden
    // otherwise.
    QLabel *changeNotice() const { return m_notice; }

    // The owner's review: the note `noteId` as it is now is followed too. Once it differs from the
    // snapshot, the left pane shows it and the right one what accepting would make of it.
    void compareWithCurrentNote(QString noteId);

private:
    void render();
    void renderPrevious();
    void renderDiff();
    // The note as it is now when it changed since the snapshot; none otherwise or while unknown.
    std::optional<NoteModel> changedCurrentNote() const;
    bool waitsForCurrentNote() const;

    ProviderContainer &m_providers;
    QString m_previousVersionId;
    QString m_forkedId;
    std::optional<QString> m_missingPreviousText;
    std::shared_ptr<richtext::ImageStore> m_images;
    QVBoxLayout *m_left;
    QVBoxLayout *m_right;
    QLabel *m_leftCaption;
    QLabel *m_notice;
    std::optional<QString> m_currentNoteId;
    QWidget *m_leftBody = nullptr;
    QWidget *m_rightBody = nullptr;
    ReviewDocumentPane *m_previousPane = nullptr;
    ReviewDocumentPane *m_diffPane = nullptr;
    Subscription m_previous;
    Subscription m_forked;
    Subscription m_current;
};

} // namespace hl
