// The application theme under Xvfb: one stylesheet styles every screen, its
// text styles are the phone's in CSS pixels (the phone's point), and the
// sheets' names for the styles draw the same as the hub's.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/home/home_theme.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::testing {
namespace {

struct Drawn {
  double pixels = 0;
  int weight = 0;
  std::string family;
};

// The face a label of `classes` is drawn with, inside a shown window.
Drawn drawnWith(GtkWidget* box, const std::vector<const char*>& classes) {
  GtkWidget* label = gtk_label_new("Aa");
  for (const char* name : classes) gtk_widget_add_css_class(label, name);
  gtk_box_append(GTK_BOX(box), label);
  drainMainContext();
  PangoContext* context = gtk_widget_get_pango_context(label);
  const PangoFontDescription* font = pango_context_get_font_description(context);
  Drawn drawn;
  drawn.pixels = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
  if (!pango_font_description_get_size_is_absolute(font)) drawn.pixels = drawn.pixels * 96.0 / 72.0;
  drawn.weight = pango_font_description_get_weight(font);
  // The face fontconfig really gives for it (the theme's must be installed).
  if (PangoFont* loaded = pango_context_load_font(context, font)) {
    PangoFontDescription* described = pango_font_describe(loaded);
    if (const char* family = pango_font_description_get_family(described)) drawn.family = family;
    pango_font_description_free(described);
    g_object_unref(loaded);
  }
  return drawn;
}

TEST(HomeThemeTest, TextStylesAreThePhonesPointsInCssPixels) {
  ASSERT_TRUE(ensureDisplayTestEnvironment());
  home::installHomeTheme();
  GtkWidget* window = gtk_window_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_window_set_child(GTK_WINDOW(window), box);
  gtk_window_present(GTK_WINDOW(window));
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(window); }));

  struct Case {
    std::vector<const char*> classes;
    double pixels;
    int weight;
  };
  const std::vector<Case> cases = {
      {{"tirn-title"}, 28, 400},
      {{"tirn-title2", "tirn-heavy"}, 22, 800},
      {{"sheet-title2"}, 22, 400},
      {{"tirn-title3", "tirn-bold"}, 20, 700},
      {{"sheet-title3", "sheet-bold"}, 20, 700},
      {{"tirn-headline"}, 17, 600},
      {{"sheet-headline"}, 17, 600},
      {{"tirn-body"}, 17, 400},
      {{"tirn-callout"}, 16, 400},
      {{"tirn-subheadline", "tirn-semibold"}, 15, 600},
      {{"sheet-subheadline", "sheet-semibold"}, 15, 600},
      {{"tirn-caption", "tirn-bold"}, 12, 700},
      {{"sheet-caption", "sheet-bold"}, 12, 700},
      {{"tirn-caption2"}, 11, 400},
      {{"sheet-caption2", "sheet-heavy"}, 11, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.classes.front()) + (c.classes.size() > 1 ? std::string(" ") + c.classes[1] : ""));
    Drawn drawn = drawnWith(box, c.classes);
    EXPECT_DOUBLE_EQ(drawn.pixels, c.pixels);
    EXPECT_EQ(drawn.weight, c.weight);
    EXPECT_EQ(drawn.family, "Inter");
  }
  gtk_window_destroy(GTK_WINDOW(window));
  drainMainContext();
}

}  // namespace
}  // namespace tirn::testing
