#pragma once

#include <QLabel>

namespace orvika::app {

// A one-line label that shows as much of its text as fits and ends it with "…" when the
// window is too narrow for the whole of it; the whole text is its tooltip then.
class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace orvika::app
