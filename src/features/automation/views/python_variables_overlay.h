#pragma once

#include <QWidget>

class QListView;
class QToolButton;

namespace hl {

class ActivitySpinner;
class PythonVariablesController;
class PythonVariablesModel;
class PythonVariablesState;

// The small box in the corner of the scenario canvas listing the variables of the page's session:
// shown only while the session is active and holds variables. It attaches its state to the
// controller while it exists, so the page refreshes and clears it through the controller.
class PythonVariablesOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 300;
    static constexpr int maxHeight = 400;
    static constexpr int maxListHeight = 320;

    PythonVariablesOverlay(PythonVariablesController &controller, QWidget *parent = nullptr);
    ~PythonVariablesOverlay() override;

    PythonVariablesState &state() const { return *m_state; }
    QListView *list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showState();

    PythonVariablesController &m_controller;
    PythonVariablesState *m_state;
    PythonVariablesModel *m_model;
    ActivitySpinner *m_spinner;
    QToolButton *m_fold;
    QListView *m_list;
};

} // namespace hl
