#pragma once

#include "features/canvas/models/canvas_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/views/note_page_panels.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>

class QLabel;
class QStackedWidget;

namespace hl {

class ProviderContainer;

// The notes page's main area in graph view. The graph's notes are the user's own and the notes of
// others the user's links reach, fetched afresh whenever the area is made or the page's lists change:
// the loading indicator until the first answer, then the failure, the hint that there is nothing to
// draw, or the relation graph of those notes with the page's canvases and PDF files, made by `panels`.
class NoteGraphArea : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { loading, error, empty, graph };

    static const QString errorPrefix;
    static const QString emptyText;

    NoteGraphArea(ProviderContainer &providers, std::shared_ptr<const NotePagePanels> panels,
                  QList<CanvasModel> canvases, QList<QJsonObject> pdfs, NotePagePanels::OnItemTap onItemTap,
                  QWidget *parent = nullptr);

    // The page's lists changed: the notes are fetched again, and the graph shown meanwhile stays.
    void reload(QList<CanvasModel> canvases, QList<QJsonObject> pdfs);

    Shown shown() const { return m_shown; }
    // The failure or the empty hint, while one is shown.
    QString messageText() const;
    // The graph, once notes have arrived.
    QWidget *graph() const { return m_graph; }

private:
    static QCoro::Task<void> fetch(QPointer<NoteGraphArea> self, ProviderContainer &providers,
                                   quint64 generation);
    void load();
    void showNotes(QList<NoteModel> notes);
    void showMessage(Shown shown, const QString &text);

    ProviderContainer &m_providers;
    std::shared_ptr<const NotePagePanels> m_panels;
    QList<CanvasModel> m_canvases;
    QList<QJsonObject> m_pdfs;
    NotePagePanels::OnItemTap m_onItemTap;
    // Only the answer to the latest fetch is shown.
    quint64 m_generation = 0;
    Shown m_shown = Shown::loading;
    QStackedWidget *m_states;
    QWidget *m_loading;
    QWidget *m_message;
    QLabel *m_icon;
    QLabel *m_text;
    QPointer<QWidget> m_graph;
};

} // namespace hl
