/*
 * Turns three lists into one list of linkable entries and shows those whose names contain the
 * typed text. The filter and the click handler share m_shownItems: showItems() rebuilds the widget
 * from it in order, so row 3 of the widget is element 3 of the list, and choose() depends on that
 * to find the item. Code that changes m_shownItems must call showItems() afterwards, or a click
 * would pick the wrong entry.
 */
#include "features/notes/views/editing/item_search_dropdown.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/notes/views/editing/searchable_item_delegate.h"
#include "ui/panel_icon.h"
#include "ui/theme_colors.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <exception>

namespace hl {

const QString ItemSearchDropdown::hint = QStringLiteral("노트, 캔버스, PDF 검색...");

ItemSearchDropdown::ItemSearchDropdown(const QList<NoteModel> &notes, const QList<CanvasModel> &canvases,
                                       const QList<QJsonObject> &pdfs,
                                       std::function<void(const SearchableItem &)> onSelect, QWidget *parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelect))
    , m_filter(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    m_filter->setPlaceholderText(hint);
    m_filter->addAction(panelIcon(PanelIcon::Search, theme::secondaryText), QLineEdit::LeadingPosition);
    m_list->setItemDelegate(new SearchableItemDelegate(m_list));
    // The view may measure one row and reuse the result, which holds because the delegate gives
    // each row the same height.
    m_list->setUniformItemSizes(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(m_filter);
    column->addWidget(m_list, 1);
    connect(m_filter, &QLineEdit::textChanged, this, &ItemSearchDropdown::_filterItems);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    _initializeItems(notes, canvases, pdfs);
}

void ItemSearchDropdown::_initializeItems(const QList<NoteModel> &notes, const QList<CanvasModel> &canvases,
                                          const QList<QJsonObject> &pdfs)
{
    // An item that cannot be linked (no id yet, a PDF row without its name) is left out of the list.
    const auto add = [this](auto make) {
        // The conversion runs inside the try block, so an item that throws appends nothing and the
        // loop goes on with the next one.
        try {
            m_allItems.append(make());
        } catch (const std::exception &) {
            printWarning(QStringLiteral("Skipping an item that cannot be linked: ") +
                         errorText(std::current_exception()));
        }
    };
    for (const NoteModel &note : notes)
        add([&] { return SearchableItem::fromNote(note); });
    for (const CanvasModel &canvas : canvases)
        add([&] { return SearchableItem::fromCanvas(canvas); });
    for (const QJsonObject &row : pdfs)
        add([&] { return SearchableItem::fromPdf(row); });
    m_shownItems = m_allItems;
    showItems();
}

void ItemSearchDropdown::_filterItems(const QString &text)
{
    if (text.isEmpty()) {
        m_shownItems = m_allItems;
    } else {
        // Both sides are lowered and the match may start anywhere: "NO" finds "My notes".
        const QString lowered = text.toLower();
        m_shownItems.clear();
        // The search starts from the full list, not from the rows shown, so that deleting a
        // character brings entries back.
        for (const SearchableItem &item : std::as_const(m_allItems))
            if (item.fileName.toLower().contains(lowered))
                m_shownItems.append(item);
    }
    showItems();
}

void ItemSearchDropdown::showItems()
{
    m_list->clear();
    for (const SearchableItem &item : std::as_const(m_shownItems)) {
        auto *row = new QListWidgetItem(item.fileName, m_list);
        // The delegate picks the icon, colour and badge from this role; the name travels as the
        // row's ordinary text.
        row->setData(SearchableItemDelegate::typeRole, item.type);
        row->setToolTip(item.fileName);
    }
}

void ItemSearchDropdown::choose(int row)
{
    // Calling an empty std::function would throw, so a picker built without a handler ignores
    // clicks, as it does a row outside the list.
    if (row < 0 || row >= m_shownItems.size() || !m_onSelect)
        return;
    m_onSelect(m_shownItems.at(row));
}

} // namespace hl

#include "moc_item_search_dropdown.cpp"
