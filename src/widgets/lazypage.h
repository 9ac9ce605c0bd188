#pragma once

#include <QWidget>
#include <functional>

namespace widgets {

// A page of a tab widget that is built the first time it is shown or asked for: pages a
// cashier may not open in a session (the searches, the settings, the day report) cost
// nothing at start. It carries the page's objectName; the page fills it.
class LazyPage : public QWidget {
    Q_OBJECT
public:
    LazyPage(const QString& name, std::function<QWidget*()> build, QWidget* parent = nullptr);

    // The page, built now if it was not yet.
    QWidget* page();
    bool isBuilt() const { return m_page != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<QWidget*()> m_build;
    QWidget* m_page = nullptr;
};

} // namespace widgets
