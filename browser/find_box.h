#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEngineView;

namespace orvika::browser {

// The find box over a browser view's top-right corner: finds as the user types, Enter and
// Shift+Enter go to the next and the previous match, Esc closes it and takes the page's
// highlight away. It floats over the page and moves nothing else.
class FindBox final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBox)

public:
    explicit FindBox(QWebEngineView* view);

    void open();
    void dismiss();

    QString text() const;
    // "N из M" for the current match, "Не найдено" when there is none.
    QString status() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool backward);
    void showResult(const QWebEngineFindTextResult& result);
    void place();

    QWebEngineView* m_view;
    QLineEdit* m_field;
    QLabel* m_status;
};

} // namespace orvika::browser
