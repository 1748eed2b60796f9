#pragma once

#include "features/canvas/models/canvas_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/models/searchable_item.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;

namespace hl {

// The "@" item picker: every note, canvas and PDF that can be linked, narrowed by a name filter.
// Its entries are made once, from the lists it is built with; a choice goes to `onSelect` and the
// host closes the picker.
class ItemSearchDropdown : public QWidget
{
    Q_OBJECT
public:
    static const QString hint;

    ItemSearchDropdown(const QList<NoteModel> &notes, const QList<CanvasModel> &canvases,
                       const QList<QJsonObject> &pdfs, std::function<void(const SearchableItem &)> onSelect,
                       QWidget *parent = nullptr);

    const QList<SearchableItem> &allItems() const { return m_allItems; }
    const QList<SearchableItem> &shownItems() const { return m_shownItems; }
    QLineEdit *filterField() const { return m_filter; }
    QListWidget *list() const { return m_list; }

private:
    void _initializeItems(const QList<NoteModel> &notes, const QList<CanvasModel> &canvases,
                          const QList<QJsonObject> &pdfs);
    void _filterItems(const QString &text);
    void showItems();
    void choose(int row);

    std::function<void(const SearchableItem &)> m_onSelect;
    QList<SearchableItem> m_allItems;
    QList<SearchableItem> m_shownItems;
    QLineEdit *m_filter;
    QListWidget *m_list;
};

} // namespace hl
