#include "find_box.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvika::browser {

FindBox::FindBox(QWebEngineView* view)
    : QFrame(view)
    , m_view(view)
    , m_field(new QLineEdit(this))
    , m_status(new QLabel(this))
{
    setObjectName(u"findBox"_s);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_field->setObjectName(u"findText"_s);
    m_field->setMinimumWidth(180);
    m_status->setObjectName(u"findStatus"_s);
    m_status->setMinimumWidth(m_status->fontMetrics().horizontalAdvance(u"Не найдено"_s));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_field);
    layout->addWidget(m_status);
    hide();

    connect(m_field, &QLineEdit::textEdited, this, [this] { find(false); });
    m_field->installEventFilter(this);
    view->installEventFilter(this);
}

void FindBox::open()
{
    showWithFocus();
    if (!m_field->text().isEmpty())
        find(false);
}

void FindBox::findAgain(bool backward)
{
    showWithFocus();
    find(backward);
}

void FindBox::showWithFocus()
{
    // Asked again while the box is open, from the page or a button, the focus goes back
    // there; asked from inside the box, to where it was before.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && !isAncestorOf(focus))
        m_focusBefore = focus;
    else if (isHidden())
        m_focusBefore = nullptr;
    // The clear button's icon comes from the desktop's icon theme, whose first lookup costs
    // more at start than the rest of the pane's keys together; it waits for the first find.
    m_field->setClearButtonEnabled(true);
    place();
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBox::dismiss()
{
    if (isHidden())
        return;
    // The focus goes back before the box hides: hiding the focused box would hand the focus
    // on as the Tab key does, and the page would take that as a Tab into it and focus its
    // first link, which the next Enter would follow. A focus by no key leaves the page's own
    // focused element where it was.
    QWidget* back = m_focusBefore;
    m_focusBefore = nullptr;
    if (back && back->isVisible() && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
    else
        m_view->setFocus(Qt::OtherFocusReason);
    hide();
    m_status->clear();
    // An empty search takes the highlight off the page.
    m_view->page()->findText(QString());
}

QString FindBox::text() const
{
    return m_field->text();
}

QString FindBox::status() const
{
    return m_status->text();
}

bool FindBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        place();
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FindBox::find(bool backward)
{
    const QString wanted = m_field->text();
    if (wanted.isEmpty()) {
        m_status->clear();
        m_view->page()->findText(QString());
        return;
    }
    QWebEnginePage::FindFlags flags;
    if (backward)
        flags |= QWebEnginePage::FindBackward;
    QPointer<FindBox> self(this);
    m_view->page()->findText(wanted, flags, [self, wanted](const QWebEngineFindTextResult& result) {
        // Only the answer to what the box still holds counts; typing on outruns the engine.
        if (self && self->m_field->text() == wanted && self->isVisible())
            self->showResult(result);
    });
}

void FindBox::showResult(const QWebEngineFindTextResult& result)
{
    if (result.numberOfMatches() == 0)
        m_status->setText(u"Не найдено"_s);
    else
        m_status->setText(u"%1 из %2"_s.arg(result.activeMatch()).arg(result.numberOfMatches()));
}

void FindBox::place()
{
    adjustSize();
    move(std::max(0, m_view->width() - width() - 16), 0);
}

} // namespace orvika::browser
