/*
 * Builds the two generated clip sources, a four-corner gradient and a centred line of text, each
 * drawing its clip's picture from the clip's variables at the clip's current time. Both derive
 * from Generator, which creates a missing picture when Redraw runs. Each keeps just enough state
 * to skip work: the gradient keeps its last corners and the picture generation it drew into, and
 * the text generator keeps an 8-bit coverage mask with the key it was drawn from. CreateGenerator
 * sets up the clip's type, variables, name and typeface before returning the generator, and
 * MakeGenerator wraps it for clips that have none.
 */
#include "media/generators.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/global_settings.h"
#include "app/ids.h"
#include "media/metafile.h"
#include "model/clip.h"
#include "model/clip_tables.h"
#include "platform/surface.h"

namespace corvex {

namespace {

// Truncates toward zero, then clamps to [lo, hi], and NaN yields lo: 2.7 gives 2, -3.9 gives -3,
// and 1e30 with hi 5 gives 5. The clamp is done on the double because converting an out-of-range
// double to int is undefined.
std::int32_t Trunc(double v, std::int32_t lo, std::int32_t hi) {
  if (!(v == v)) return lo;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), static_cast<double>(lo), static_cast<double>(hi)));
}

/// The base of both generators: owns nothing but knows its clip, whose picture is the source frame.
class Generator : public Control, public ClipGenerator {
 public:
  // The clip also becomes this control's parent; it is held by reference, so it must outlive the
  // generator.
  Generator(Clip& clip, StringId type) : clip_(clip), type_(type) { parent_ = &clip; }
  StringId Type() const override { return type_; }

 protected:
  /// The clip's picture is made when it is first drawn (and again after the renderer let it go), so a
  /// project that is only loaded holds none.
  bool MakePicture() {
    // An existing picture is kept whatever its size; only a missing one is replaced by a new
    // kGeneratedWidth × kGeneratedHeight surface, and false means that surface could not be
    // created.
    if (clip_.Picture()) return true;
    auto frame = Surface::Create(kGeneratedWidth, kGeneratedHeight);
    if (!frame) return false;
    clip_.SetPicture(std::move(frame));
    return true;
  }

  Clip& clip_;
  StringId type_;
};

class GradientGenerator : public Generator {
 public:
  explicit GradientGenerator(Clip& clip) : Generator(clip, kTypeGradient) {}

  bool Redraw() override {
    const VariableSet& v = clip_.Variables();
    const std::int32_t t = clip_.CurrentTime();
    // Each corner is one packed colour built from four variables sampled at the current time.
    const std::uint32_t lt = ColourGroupAt(v, kVarLeftTopRed, kVarLeftTopGreen, kVarLeftTopBlue, kVarLeftTopAlpha, t);
    const std::uint32_t rt =
        ColourGroupAt(v, kVarRightTopRed, kVarRightTopGreen, kVarRightTopBlue, kVarRightTopAlpha, t);
    const std::uint32_t lb =
        ColourGroupAt(v, kVarLeftBottomRed, kVarLeftBottomGreen, kVarLeftBottomBlue, kVarLeftBottomAlpha, t);
    const std::uint32_t rb =
        ColourGroupAt(v, kVarRightBottomRed, kVarRightBottomGreen, kVarRightBottomBlue, kVarRightBottomAlpha, t);
    if (!MakePicture()) return false;
    // The picture depends on nothing but the four corners: draw only when one changed (or it is new).
    const bool same_picture = drawn_ && drawn_generation_ == clip_.PictureGeneration();
    if (same_picture && lt == last_[0] && rt == last_[1] && lb == last_[2] && rb == last_[3]) return true;
    DrawGradient(clip_.Picture(), lt, rt, lb, rb);
    last_[0] = lt;
    last_[1] = rt;
    last_[2] = lb;
    last_[3] = rb;
    drawn_ = true;
    drawn_generation_ = clip_.PictureGeneration();
    return true;
  }

  void AppendInfo(std::string& text) const override {
    // snprintf cuts the line at 600 bytes, terminator included.
    char line[600];
    std::snprintf(line, sizeof line, "%s: %s\n", Text(kTextClipType).c_str(), Text(kTypeGradient).c_str());
    text += line;
  }

 private:
  bool drawn_ = false;
  std::uint64_t drawn_generation_ = 0;
  // Corners in the order lt, rt, lb, rb.
  std::uint32_t last_[4] = {};
};

/// What the text mask was drawn with; the mask is drawn again only when one of these changes.
struct TextKey {
  std::string text;
  std::string typeface;
  // The font fields stay 0 when the clip has no font-size variable or the text is empty, so such
  // keys ignore the font variables when compared.
  int height = 0;
  int weight = 0;
  int italic = 0;
  int underline = 0;
  bool operator==(const TextKey&) const = default;
};

class TextGenerator : public Generator {
 public:
  explicit TextGenerator(Clip& clip) : Generator(clip, kTypeText) {}

  void ReleaseCaches() override {
    // A null mask makes the next Redraw call DrawMask whatever the key.
    mask_ = QImage();
    mask_key_ = TextKey{};
  }

  bool Redraw() override {
    if (!MakePicture()) return false;
    Surface* frame = clip_.Picture();
    const VariableSet& v = clip_.Variables();
    const std::int32_t t = clip_.CurrentTime();
    const std::uint32_t bg =
        ColourGroupAt(v, kVarBackgroundRed, kVarBackgroundGreen, kVarBackgroundBlue, kVarBackgroundAlpha, t);
    const std::uint32_t fg =
        ColourGroupAt(v, kVarForegroundRed, kVarForegroundGreen, kVarForegroundBlue, kVarForegroundAlpha, t) &
        0x00FFFFFFu;

    TextKey key;
    // The clip's name is the text drawn, and its media path is the typeface name.
    key.text = clip_.Name();
    key.typeface = clip_.MediaPath();
    const bool has_font = v.FindById(kVarFontSize) >= 0;
    if (has_font && !key.text.empty()) {
      // Points become pixels at the display's resolution: size 12 at 96 dpi gives 16 pixels.
      // Negative sizes become 0, which DrawMask treats as no font.
      key.height = TextPixelHeight(Trunc(v.ValueAt(kVarFontSize, t), 0, 1 << 20), VerticalDotsPerInch());
      // The weight variable is scaled to 0..999 and kept in 1..999: 0.4 gives 399, and 0 or below
      // gives 1.
      key.weight = std::clamp(Trunc(v.ValueAt(kVarFontWeight, t) * 999, -1000000, 1000000), 1, 999);
      // Adding 0.5 and truncating rounds non-negative values, so 0.5 gives 1 and 0.49 gives 0.
      // -0.7 gives 0 because truncation goes toward zero. Any nonzero result turns the style on.
      key.italic = Trunc(v.ValueAt(kVarItalic, t) + 0.5, -10, 10);
      key.underline = Trunc(v.ValueAt(kVarUnderlined, t) + 0.5, -10, 10);
    }
    if (!(key == mask_key_) || mask_.isNull()) {
      DrawMask(key, has_font);
      mask_key_ = key;
    }

    SurfaceLock lock(frame);
    if (!lock) return false;
    // Covered pixels take the text colour with alpha 0; edges mix the colours by coverage and lower the
    // background's alpha by it.
    const std::uint32_t bg_r = (bg >> 16) & 0xFF, bg_g = (bg >> 8) & 0xFF, bg_b = bg & 0xFF, bg_a = bg >> 24;
    const std::uint32_t fg_r = (fg >> 16) & 0xFF, fg_g = (fg >> 8) & 0xFF, fg_b = fg & 0xFF;
    // The loop covers the whole frame, and rows or columns beyond the mask count as uncovered and
    // take the background.
    const int h = std::min(lock.height, mask_.height());
    const int w = std::min(lock.width, mask_.width());
    for (int y = 0; y < lock.height; ++y) {
      std::uint32_t* row = lock.Row(y);
      const uchar* m = y < h ? mask_.constScanLine(y) : nullptr;
      for (int x = 0; x < lock.width; ++x) {
        const std::uint32_t c = (m && x < w) ? m[x] : 0;
        if (c == 0) {
          row[x] = bg;
        } else if (c == 255) {
          row[x] = fg;
        } else {
          // Coverage 128 over background alpha 255 and red 0, with text red 255, gives alpha
          // 255·127/255 = 127 and red (0 + 255·128)/255 = 128.
          const std::uint32_t n = 255 - c;
          row[x] = PackPixel(bg_a * n / 255, (bg_r * n + fg_r * c) / 255, (bg_g * n + fg_g * c) / 255,
                             (bg_b * n + fg_b * c) / 255);
        }
      }
    }
    return true;
  }

  void AppendInfo(std::string& text) const override {
    const VariableSet& v = clip_.Variables();
    const std::int32_t t = clip_.CurrentTime();
    char line[700];
    std::snprintf(line, sizeof line, "%s: %s\n", Text(kTextClipType).c_str(), Text(kTypeText).c_str());
    text += line;
    std::snprintf(line, sizeof line, "%s: \"%s\"\n", Text(kTextTypeface).c_str(), clip_.MediaPath().c_str());
    text += line;
    // Shows the truncated point value, not the pixel height used for drawing.
    std::snprintf(line, sizeof line, "\t- %s %d (%s)\n", Text(kTextSize).c_str(),
                  Trunc(v.ValueAt(kVarFontSize, t), -1000000, 1000000), Text(kTextAtCurrent).c_str());
    text += line;
    // Weight is shown scaled by 999.9 and truncated, so 0.4 gives 399.
    std::snprintf(line, sizeof line, "\t- %s %d (%s)\n", Text(kTextWeight).c_str(),
                  Trunc(v.ValueAt(kVarFontWeight, t) * 999.9, -1000000, 1000000), Text(kTextAtCurrent).c_str());
    text += line;
    // Underline and italic are listed only when their value at the current time exceeds 0.9.
    if (v.ValueAt(kVarUnderlined, t) > 0.9) {
      std::snprintf(line, sizeof line, "\t- %s (%s)\n", Text(kTextUnderlined).c_str(), Text(kTextAtCurrent).c_str());
      text += line;
    }
    if (v.ValueAt(kVarItalic, t) > 0.9) {
      std::snprintf(line, sizeof line, "\t- %s (%s)\n", Text(kTextItalic).c_str(), Text(kTextAtCurrent).c_str());
      text += line;
    }
  }

 private:
  /// Draws the coverage of the text, one line centred in the frame, into an 8-bit mask.
  void DrawMask(const TextKey& key, bool has_font) {
    // The mask is allocated once at the generated frame size and then reused. Clearing it to 0
    // means no coverage, so empty text yields an all-background frame.
    if (mask_.isNull()) mask_ = QImage(kGeneratedWidth, kGeneratedHeight, QImage::Format_Alpha8);
    mask_.fill(0);
    if (key.text.empty()) return;
    QPainter painter(&mask_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font;  // the default sans-serif face stands for "System" and for faces we do not have
    // Without a font-size variable, or with height 0, the default font is used unchanged, ignoring
    // typeface and style.
    if (has_font && key.height > 0) {
      // An empty typeface or "System" keeps the default family.
      if (!key.typeface.empty() && key.typeface != "System") font.setFamily(QString::fromStdString(key.typeface));
      font.setPixelSize(key.height);
      font.setWeight(static_cast<QFont::Weight>(key.weight));
      font.setItalic(key.italic != 0);
      font.setUnderline(key.underline != 0);
    }
    painter.setFont(font);
    // An Alpha8 image stores only the pen's alpha, so the mask holds coverage from 0 to 255.
    painter.setPen(QColor(0, 0, 0, 255));
    painter.drawText(QRect(0, 0, kGeneratedWidth, kGeneratedHeight), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(key.text));
  }

  QImage mask_;
  TextKey mask_key_;
};

}  // namespace

int VerticalDotsPerInch() {
  // Returns the rounded logical resolution, or 96 when there is no GUI application or primary
  // screen, the resolution is not positive, or the platform is offscreen.
  if (qGuiApp) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
      if (dpi > 0 && QGuiApplication::platformName() != "offscreen") return dpi;
    }
  }
  return 96;
}

void DrawGradient(Surface* surface, std::uint32_t lt, std::uint32_t rt, std::uint32_t lb, std::uint32_t rb) {
  SurfaceLock l(surface);
  if (!l) return;
  // 64-bit arithmetic keeps the products of sizes and channel values from overflowing. An empty
  // surface skips the loops, so H and W are never used as divisors when they are zero.
  const std::int64_t W = l.width;
  const std::int64_t H = l.height;
  for (int y = 0; y < l.height; ++y) {
    std::uint32_t* row = l.Row(y);
    std::int64_t left[4];
    std::int64_t right[4];
    // Each of the four bytes, alpha included, is interpolated on its own.
    for (int c = 0; c < 4; ++c) {
      const int shift = c * 8;
      // Row 0 gets exactly the top colour, but the last row stops short of the bottom one. With H
      // 768, top 0 and bottom 255, row 767 gets 767·255/768 = 254. The same holds across each row.
      left[c] = ((H - y) * ((lt >> shift) & 0xFF) + y * ((lb >> shift) & 0xFF)) / H;
      right[c] = ((H - y) * ((rt >> shift) & 0xFF) + y * ((rb >> shift) & 0xFF)) / H;
    }
    for (int x = 0; x < l.width; ++x) {
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) {
        pixel |= static_cast<std::uint32_t>(((W - x) * left[c] + x * right[c]) / W) << (c * 8);
      }
      row[x] = pixel;
    }
  }
}

int TextPixelHeight(int points, int dots_per_inch) {
  // Points to pixels as the platform's MulDiv does it: rounded to the nearest pixel, halves away from zero.
  return std::max(MulDiv(points, dots_per_inch, 72), 0);
}

bool MakeGenerator(Clip& clip, StringId type) {
  // Refuses a clip that already has a generator, and any type other than text or gradient.
  if (clip.Generator() || (type != kTypeText && type != kTypeGradient)) return false;
  auto generator = CreateGenerator(type, clip);
  if (!generator) return false;
  clip.SetGenerator(std::move(generator));
  return true;
}

std::unique_ptr<ClipGenerator> CreateGenerator(StringId type, Clip& clip) {
  std::unique_ptr<Generator> g;
  if (type == kTypeText) {
    g = std::make_unique<TextGenerator>(clip);
  } else if (type == kTypeGradient) {
    g = std::make_unique<GradientGenerator>(clip);
  } else {
    return nullptr;
  }
  // The type and the clip's own variables come first, then the generator's variables, so all of
  // them exist by the first Redraw.
  clip.SetType(type);
  // The clip variables first, so a new generated clip shows at once through its rectangles and opacity.
  clip.DeclareClipVariables(false);
  if (type == kTypeText) {
    clip.Variables().DeclareAll(kTextVariables);
    // The media path doubles as the text typeface, and "System" is the name DrawMask maps to the
    // default family.
    clip.SetMediaPath("System");
  } else {
    clip.Variables().DeclareAll(kGradientVariables);
  }
  clip.SetName(Text(type));
  // The clip receives the raw pointer as a child, while ownership of the generator passes to the
  // caller through the returned pointer.
  clip.AddChild(g.get());
  return g;
}

}  // namespace corvex
