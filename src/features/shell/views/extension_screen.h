#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace hl {

// The extension page: a search field in the app bar and a round "+" button, both waiting for the
// extensions to come; neither does anything yet.
class ExtensionScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ExtensionScreen(QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_searchField; }
    QToolButton *addButton() const { return m_addButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutOverlay();

    QWidget *m_appBar;
    QLineEdit *m_searchField;
    QToolButton *m_addButton;
};

} // namespace hl
