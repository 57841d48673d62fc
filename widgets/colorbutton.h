#pragma once
// The toolkit's push button: the shared button pictures with white text in the
// panel font, or a picture of its own.
#include <QPixmap>
#include <QPushButton>

class ColorButton : public QPushButton {
public:
    // style 3: dialog buttons (27 px in Simplified Chinese, 22 px otherwise);
    // style 4: larger text (33 / 30 px).
    ColorButton(const QString& text, QWidget* parent = nullptr, int style = 3);
    ColorButton(QPixmap picture, QWidget* parent = nullptr);

    // A held button repeats clicked(): first after 300 ms, then every 50 ms.
    void SetRepeat();
    // Replaces the stored picture (a text button stays a text button).
    void setPixmap(QPixmap picture) { m_picture = picture; }

    int style() const { return m_style; }
    bool isPictureButton() const { return m_pictureMode; }
    // Pixel size of the caption for a style in the current language.
    static int textPixelSize(int style);
    // The size a caption is drawn at on a key of `size`: the style's size,
    // or smaller (down to kSmallestCaption) until the caption, wrapped at
    // words, fits the key's caption area.
    static int fittedPixelSize(const QString& text, const QSize& size, int style);
    static QRect captionArea(const QSize& size);
    static constexpr int kSmallestCaption = 12;
    static constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_style = 3;
    bool m_pictureMode = false;
    QPixmap m_picture;
};
