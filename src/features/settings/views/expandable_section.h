#pragma once

#include <QWidget>

namespace hl {

class SettingsRow;

// A settings entry whose title row opens and closes the content under it; closed at first.
class ExpandableSection : public QWidget
{
    Q_OBJECT
public:
    ExpandableSection(const QString &icon, const QString &title, QWidget *content, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    SettingsRow *titleRow() const { return m_title; }

private:
    SettingsRow *m_title;
    QWidget *m_content;
};

} // namespace hl
