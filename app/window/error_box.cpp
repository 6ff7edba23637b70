#include "error_box.h"

#include <browser/plain_text.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>

namespace orvika::app {

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void fitCaption(QMessageBox& box)
{
    // A message box fixes its width from its layout's when it is shown, and builds that
    // layout afresh whenever its icon or texts change: a spacer added last widens it.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The desktop's title font, bold as most window managers draw it.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Title bars are about twice as high as their text, and their buttons are square: the
    // window menu on one side, minimize, maximize and close on the other, and one more for
    // the space around the caption.
    const int button = std::max(2 * metrics.height(),
                                box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box));
    const QMargins margins = grid->contentsMargins();
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 5 * button - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, kApplicationTitle, browser::plainText(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    fitCaption(box);
    box.exec();
}

} // namespace

void showErrorBox(QWidget* parent, const QString& message)
{
    showBox(parent, QMessageBox::Critical, errorBoxText(message));
}

void showMessageBox(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

} // namespace orvika::app
