#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEngineView;

namespace orvika::browser {

// The find box over a browser view's top-right corner: finds as the user types, Enter and
// Shift+Enter go to the next and the previous match, Esc closes it, takes the page's
// highlight away and gives the focus back to where it was before the box opened. It floats
// over the page and moves nothing else.
class FindBox final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBox)

public:
    explicit FindBox(QWebEngineView* view);

    // Shows the box with the focus in it and searches again for what it holds.
    void open();
    // The next or the previous match of what the box holds; a closed box opens first.
    void findAgain(bool backward);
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
    void showWithFocus();

    QWebEngineView* m_view;
    // The control that had the focus when the box opened: a button beside the page, or the
    // page itself.
    QPointer<QWidget> m_focusBefore;
    QLineEdit* m_field;
    QLabel* m_status;
};

} // namespace orvika::browser
