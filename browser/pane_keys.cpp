#include "pane_keys.h"

#include "address_field.h"
#include "find_box.h"
#include "zoom_keeper.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QWebEngineView>
#include <QWheelEvent>

#include <initializer_list>
#include <utility>

namespace orvika::browser {

PaneKeys::PaneKeys(QWebEngineView* view, const KeyArea& area, ZoomAndPermissionStore* store)
    : QObject(view)
    , m_view(view)
    , m_zoom(new ZoomKeeper(view, store))
    , m_findBox(new FindBox(view))
    , m_address(area.address)
{
    // The keys count wherever the focus is inside the area: in the page, in the find box, on
    // a button beside the view. A held zoom key goes on zooming, as in a browser; a held
    // reload key reloads once. Each key is bound once: a key that two bindings both match
    // (Ctrl+Shift+= is Ctrl+plus as well) is ambiguous to Qt, which then runs neither.
    QWidget* keyWidget = area.widget ? area.widget : view;
    const auto bind = [this, keyWidget](std::initializer_list<QKeySequence> keys, auto action, bool repeats = false) {
        auto* shortcut = new QShortcut(keyWidget);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(repeats);
        connect(shortcut, &QShortcut::activated, this, action);
        m_shortcuts.append(shortcut);
    };
    const auto pageAction = [this](QWebEnginePage::WebAction action) {
        return [this, action] { m_view->triggerPageAction(action); };
    };
    bind({Qt::Key_F5, Qt::CTRL | Qt::Key_R}, pageAction(QWebEnginePage::Reload));
    bind({Qt::ALT | Qt::Key_Left}, pageAction(QWebEnginePage::Back));
    bind({Qt::ALT | Qt::Key_Right}, pageAction(QWebEnginePage::Forward));
    bind({Qt::CTRL | Qt::Key_F}, [this] { m_findBox->open(); });
    bind(
        {Qt::Key_F3}, [this] { m_findBox->findAgain(false); }, true);
    bind(
        {Qt::SHIFT | Qt::Key_F3}, [this] { m_findBox->findAgain(true); }, true);
    // Ctrl+plus is Ctrl+Shift+= on most layouts, which Qt matches to Ctrl+plus by itself, as
    // it does the keypad's plus; Ctrl+= is what browsers take for the same.
    bind(
        {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}, [this] { m_zoom->zoomIn(); }, true);
    bind(
        {Qt::CTRL | Qt::Key_Minus}, [this] { m_zoom->zoomOut(); }, true);
    bind({Qt::CTRL | Qt::Key_0}, [this] { m_zoom->reset(); });
    bind({Qt::CTRL | Qt::Key_L}, [this] {
        if (m_address)
            m_address->setFocus(Qt::ShortcutFocusReason);
    });
    if (area.ownWindow)
        bind({Qt::CTRL | Qt::Key_W}, [keyWidget] { keyWidget->window()->close(); });

    // The page's own widget comes and goes with the renderer; watch each one the view gets.
    m_view->installEventFilter(this);
    for (QObject* child : m_view->children())
        watchMouseOf(child);
}

PaneKeys::~PaneKeys()
{
    for (const QPointer<QShortcut>& shortcut : std::as_const(m_shortcuts))
        delete shortcut.data();
}

void PaneKeys::watchMouseOf(QObject* child)
{
    if (child->isWidgetType() && child != m_findBox)
        child->installEventFilter(this);
}

bool PaneKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_view)
            watchMouseOf(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::BackButton) {
            m_view->triggerPageAction(QWebEnginePage::Back);
            return true;
        }
        if (mouse->button() == Qt::ForwardButton) {
            m_view->triggerPageAction(QWebEnginePage::Forward);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton)
            return true;
        break;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (!wheel->modifiers().testFlag(Qt::ControlModifier))
            break;
        // Fine-grained wheels and touchpads send parts of a notch; a level per whole notch.
        m_wheelSteps += wheel->angleDelta().y();
        for (; m_wheelSteps >= QWheelEvent::DefaultDeltasPerStep; m_wheelSteps -= QWheelEvent::DefaultDeltasPerStep)
            m_zoom->zoomIn();
        for (; m_wheelSteps <= -QWheelEvent::DefaultDeltasPerStep; m_wheelSteps += QWheelEvent::DefaultDeltasPerStep)
            m_zoom->zoomOut();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvika::browser
