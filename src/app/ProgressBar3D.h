#pragma once
// A bevelled progress bar with an optional centred percentage, horizontal or vertical.

#include <QColor>
#include <QWidget>

#include <functional>

namespace vm {

enum class ProgressBar3DOrientation { BarHorizontal = 0, BarVertical = 1 };

/// X * 100 / Z truncated towards zero; 0 when Z is 0.
int SolveForY(int X, int Z);
/// Percent * 0.01 * Size truncated towards zero.
int SolveForX(int Percent, int Size);

class TProgressBar3D : public QWidget {
    Q_OBJECT
  public:
    explicit TProgressBar3D(QWidget* parent);

    void SetProgress(int value);
    void SetMinValue(int value);
    void SetMaxValue(int value);
    void SetShowText(bool value);
    void SetBackColor(const QColor& c);
    void SetBarColor(const QColor& c);
    void SetBorderColor(const QColor& c);
    void SetOrientation(ProgressBar3DOrientation o);
    /// Keeps the bar's shape: long side along the orientation, at least 50 by 20.
    void SetBounds(int left, int top, int width, int height);
    int GetPercentDone() const { return SolveForY(FProgress - FMinValue, FMaxValue - FMinValue); }

    int Progress() const { return FProgress; }
    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    ProgressBar3DOrientation Orientation() const { return FOrientation; }

    std::function<void(QObject*)> FValueChange; ///< kept for callers; never raised

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int FProgress = 0;
    int FMinValue = 0;
    int FMaxValue = 100;
    bool FShowText = true;
    QColor FBackColor, FBarColor, FBorderColor;
    ProgressBar3DOrientation FOrientation = ProgressBar3DOrientation::BarHorizontal;
};

} // namespace vm
