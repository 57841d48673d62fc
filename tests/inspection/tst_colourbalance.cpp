#include "colourbalance.h"
#include "synthscene.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

#include <opencv2/imgproc.hpp>

namespace {

// A colour camera's view (bytes 0, 1, 2): grey steel with a faint tint on
// the left, a bronze plate top right, a dark blue-green one bottom right.
cv::Mat ColourScene(int w = 320, int h = 240)
{
    const cv::Mat grey = synth::Scene(w, h, 23);
    cv::Mat img(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double g = 40 + 0.7 * grey.at<uchar>(y, x);
            cv::Vec3d c(g + 3, g, g);
            if (x >= w / 2 && y < h / 2)
                c = cv::Vec3d(0.55 * g, 0.85 * g, 1.2 * g);
            else if (x >= w / 2)
                c = cv::Vec3d(0.5 * g, 0.45 * g, 0.3 * g);
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(c[0]), cv::saturate_cast<uchar>(c[1]),
                                                cv::saturate_cast<uchar>(c[2]));
        }
    return img;
}

// img with each channel times its gain.
cv::Mat Balanced(const cv::Mat& img, cv::Vec3d gains)
{
    std::vector<cv::Mat> ch;
    cv::split(img, ch);
    for (int k = 0; k < 3; ++k)
        ch[size_t(k)].convertTo(ch[size_t(k)], -1, gains[k]);
    cv::Mat out;
    cv::merge(ch, out);
    return out;
}

ColourBalance Trained(const cv::Mat& clean, const cv::Mat& judged = cv::Mat())
{
    ColourBalance b;
    for (int k = 0; k < 3; ++k)
        b.Add(synth::Noisy(clean, 2.0, 40 + k));
    b.Finish(judged);
    return b;
}

} // namespace

// The white balance of a live colour frame against its templates.
class TstColourBalance : public QObject {
    Q_OBJECT

private slots:
    // The gains that undo the frame's balance, whatever else the frame
    // carries that is not a balance: a brightness, a band of shadow, a
    // coloured part over a share of the judged area.
    void fit_data()
    {
        QTest::addColumn<double>("gain0");
        QTest::addColumn<double>("gain1");
        QTest::addColumn<double>("gain2");
        QTest::addColumn<QString>("also");
        QTest::addColumn<double>("expected0");   // the gains Fit gives, byte 1's being 1
        QTest::addColumn<double>("expected2");
        QTest::newRow("same") << 1.0 << 1.0 << 1.0 << "" << 1.0 << 1.0;
        QTest::newRow("byte 0 -8 %, byte 2 +8 %") << 0.92 << 1.0 << 1.08 << "" << 1 / 0.92 << 1 / 1.08;
        QTest::newRow("byte 0 +4 %, byte 2 -3 %") << 1.04 << 1.0 << 0.97 << "" << 1 / 1.04 << 1 / 0.97;
        QTest::newRow("byte 1 down 5 %") << 1.0 << 0.95 << 1.0 << "" << 0.95 << 0.95;
        QTest::newRow("brighter 20 %, all alike") << 1.2 << 1.2 << 1.2 << "" << 1.0 << 1.0;
        QTest::newRow("a band of shadow") << 1.0 << 1.0 << 1.0 << "shadow" << 1.0 << 1.0;
        QTest::newRow("shadow and balance") << 1.06 << 1.0 << 0.93 << "shadow" << 1 / 1.06 << 1 / 0.93;
        QTest::newRow("a green part over a tenth") << 1.0 << 1.0 << 1.0 << "part" << 1.0 << 1.0;
        QTest::newRow("a green part and balance") << 0.93 << 1.0 << 1.07 << "part" << 1 / 0.93 << 1 / 1.07;
        // No balance turns the colour of everything by 30 %: corrected no
        // farther than the bound.
        QTest::newRow("beyond the bound") << 0.7 << 1.0 << 1.4 << ""
                                          << 1 / (1 - ColourBalance::kMostGain) << 1 / (1 + ColourBalance::kMostGain);
    }
    void fit()
    {
        QFETCH(double, gain0);
        QFETCH(double, gain1);
        QFETCH(double, gain2);
        QFETCH(QString, also);
        QFETCH(double, expected0);
        QFETCH(double, expected2);
        const cv::Mat clean = ColourScene();
        const ColourBalance b = Trained(clean);
        QVERIFY(b.IsValid());
        cv::Mat frame = Balanced(clean, cv::Vec3d(gain0, gain1, gain2));
        if (also == "shadow") {
            cv::Mat band = frame(cv::Rect(0, 60, frame.cols, 70));
            band.convertTo(band, -1, 0.7);
        }
        if (also == "part")
            cv::circle(frame, cv::Point(100, 120), 50, cv::Scalar(40, 160, 60), cv::FILLED);
        frame = synth::Noisy(frame, 2.0, 9);
        const cv::Vec3f g = b.Fit(frame);
        QCOMPARE(g[1], 1.f);
        QVERIFY2(std::abs(g[0] - expected0) < 0.01, qPrintable(QString::number(g[0])));
        QVERIFY2(std::abs(g[2] - expected2) < 0.01, qPrintable(QString::number(g[2])));
    }

    // Grey haze pulls each surface's ratios toward grey, the more coloured
    // surfaces the farther: over an area that is mostly bronze, their median
    // looks like a balance, yet undoing it would turn the grey steel's hue.
    // The change grows with the surface's own colour, so it is left alone;
    // a balance over the same area is still undone.
    void hazeIsNoBalance_data()
    {
        QTest::addColumn<double>("haze");   // share of a grey veil mixed in
        QTest::addColumn<double>("gain0");
        QTest::addColumn<double>("gain2");
        QTest::addColumn<double>("expected0");
        QTest::addColumn<double>("expected2");
        QTest::newRow("balance alone") << 0.0 << 0.92 << 1.08 << 1 / 0.92 << 1 / 1.08;
        QTest::newRow("haze 15 %") << 0.15 << 1.0 << 1.0 << 1.0 << 1.0;
        QTest::newRow("haze 30 %") << 0.3 << 1.0 << 1.0 << 1.0 << 1.0;
        QTest::newRow("haze 50 %") << 0.5 << 1.0 << 1.0 << 1.0 << 1.0;
        QTest::newRow("haze 30 % over a balance") << 0.3 << 0.95 << 1.05 << 1.0 << 1.0;
    }
    void hazeIsNoBalance()
    {
        QFETCH(double, haze);
        QFETCH(double, gain0);
        QFETCH(double, gain2);
        QFETCH(double, expected0);
        QFETCH(double, expected2);
        const cv::Mat clean = ColourScene();
        // The bronze plate and a strip of grey steel beside it.
        cv::Mat judged = cv::Mat::zeros(clean.size(), CV_8UC1);
        judged(cv::Rect(120, 120, 200, 120)).setTo(255);
        const ColourBalance b = Trained(clean, judged);
        QVERIFY(b.IsValid());
        cv::Mat frame = Balanced(clean, cv::Vec3d(gain0, 1.0, gain2));
        cv::addWeighted(frame, 1 - haze, cv::Mat(frame.size(), CV_8UC3, cv::Scalar(200, 200, 200)), haze, 0, frame);
        const cv::Vec3f g = b.Fit(synth::Noisy(frame, 2.0, 11));
        QVERIFY2(std::abs(g[0] - expected0) < 0.01 && std::abs(g[2] - expected2) < 0.01,
                 qPrintable(QString("%1 %2").arg(g[0]).arg(g[2])));
    }

    // Only the judged area tells: a colour change outside it is none of
    // the balance's business.
    void judgedAreaOnly()
    {
        const cv::Mat clean = ColourScene();
        cv::Mat judged = cv::Mat::zeros(clean.size(), CV_8UC1);
        judged(cv::Rect(0, 0, 160, 240)).setTo(255);
        const ColourBalance b = Trained(clean, judged);
        cv::Mat frame = clean.clone();
        Balanced(clean(cv::Rect(160, 0, 160, 240)), cv::Vec3d(0.9, 1, 1.1)).copyTo(frame(cv::Rect(160, 0, 160, 240)));
        const cv::Vec3f g = b.Fit(synth::Noisy(frame, 2.0, 3));
        QVERIFY2(std::abs(g[0] - 1) < 0.01 && std::abs(g[2] - 1) < 0.01,
                 qPrintable(QString("%1 %2").arg(g[0]).arg(g[2])));
    }

    // Nothing to go by: black or clipped templates make no model; a frame
    // of another size, or one black all over, is taken as it is.
    void nothingToGoBy()
    {
        ColourBalance dark;
        dark.Add(cv::Mat(240, 320, CV_8UC3, cv::Scalar(3, 4, 2)));
        dark.Finish(cv::Mat());
        QVERIFY(!dark.IsValid());
        ColourBalance white;
        white.Add(cv::Mat(240, 320, CV_8UC3, cv::Scalar(255, 255, 250)));
        white.Finish(cv::Mat());
        QVERIFY(!white.IsValid());
        QCOMPARE(white.Fit(cv::Mat(240, 320, CV_8UC3, cv::Scalar(100, 90, 80))), cv::Vec3f(1, 1, 1));

        const ColourBalance b = Trained(ColourScene());
        QCOMPARE(b.Fit(cv::Mat(240, 320, CV_8UC3, cv::Scalar(0, 0, 0))), cv::Vec3f(1, 1, 1));
        QCOMPARE(b.Fit(Balanced(ColourScene(160, 120), cv::Vec3d(0.9, 1, 1.1))), cv::Vec3f(1, 1, 1));
        QCOMPARE(b.Fit(cv::Mat()), cv::Vec3f(1, 1, 1));
    }

    // The model survives its store; a store cut short gives an empty model.
    void stored()
    {
        const cv::Mat clean = ColourScene();
        const ColourBalance b = Trained(clean);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            b.Write(out);
        }
        const cv::Mat frame = synth::Noisy(Balanced(clean, cv::Vec3d(0.95, 1, 1.05)), 2.0, 5);
        ColourBalance back;
        {
            QDataStream in(bytes);
            QVERIFY(back.Read(in));
        }
        QCOMPARE(back.Fit(frame), b.Fit(frame));

        ColourBalance cut = b;
        QDataStream in(bytes.left(bytes.size() - 10));
        QVERIFY(!cut.Read(in));
        QVERIFY(!cut.IsValid());
        QCOMPARE(cut.Fit(frame), cv::Vec3f(1, 1, 1));
    }
};

QTEST_MAIN(TstColourBalance)
#include "tst_colourbalance.moc"
