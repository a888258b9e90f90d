/*
 * Builds the tappable pieces of the catalog, each as a fresh widget tree whose closures call the
 * model. Pieces for an entry copy the entry into their closures, so they keep acting on the values
 * they were built from and have to be rebuilt to show a changed entry. The two tiles for adding a
 * site carry no entry and both ask the model for the same sheet. The model is captured by
 * reference and must outlive the widgets.
 */
#include "app/home/home_catalog_views.h"

#include "app/home/home_cards.h"
#include "app/home/home_icon_badge.h"
#include "app/screens/drawn_views.h"
#include "app/screens/ui_helpers.h"

namespace tirn::home {

using namespace screens;

namespace {

// Channels run from 0 to 1, so this is about 191, 90, 242 on a scale of 255.
constexpr Rgba kPurple{0.749, 0.353, 0.949};

// `child` with a dashed rounded outline over it.
GtkWidget* withDashedOutline(GtkWidget* child, double radius, double dash, double alpha) {
  // An overlay takes its size from its main child, so the outline adds nothing to the tile's
  // measurements and simply covers the same area.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), child);
  Rgba color = kPurple;
  // Changed on a local copy, because each tile asks for its own strength of the shared colour.
  color.alpha = alpha;
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), makeDashedOutline(radius, dash, color));
  return overlay;
}

}  // namespace

GtkWidget* makePopularRow(HomeModel& model, const TirnPlatform& platform, runtime::RemoteIconCache& icons) {
  GtkWidget* row = makeBox(GTK_ORIENTATION_HORIZONTAL, 12, {"tirn-popular-row"});
  gtk_widget_set_overflow(row, GTK_OVERFLOW_HIDDEN);
  // The id keeps the names of different rows apart.
  gtk_widget_set_name(row, ("tirn-popular-" + platform.id).c_str());

  GtkWidget* label = makeBox(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_append(GTK_BOX(label), makeAppIconBadge(platform, 52, icons));
  GtkWidget* texts = makeBox(GTK_ORIENTATION_VERTICAL, 3);
  gtk_widget_set_valign(texts, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(texts, TRUE);
  gtk_box_append(GTK_BOX(texts), makeLabel(platform.name, {"tirn-headline", "tirn-white"}, {.maxLines = 1}));
  gtk_box_append(GTK_BOX(texts), makeLabel(platform.subtitle, {"tirn-caption2", "tirn-gray"}, {.maxLines = 1}));
  gtk_box_append(GTK_BOX(texts),
                 makeLabel(tr(kRowStatusLine), {"tirn-caption2", "tirn-bold", "tirn-green"}, {.wholeWords = true}));
  gtk_box_append(GTK_BOX(label), texts);
  // This button covers only the badge and texts. Open and Install are its siblings in the row, not
  // its children, so a tap on one of them does not also count as a tap here. The platform
  // parameter is a reference, but the closure stores a copy, which stays valid after the caller's
  // entry is gone.
  GtkWidget* entryButton =
      makeButton(label, platform.name, {"tirn-plain"}, [&model, platform] { model.openPlatform(platform); });
  // Takes the width left over, which pushes the two small buttons to the row's end.
  gtk_widget_set_hexpand(entryButton, TRUE);
  gtk_box_append(GTK_BOX(row), entryButton);

  GtkWidget* buttons = makeBox(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_valign(buttons, GTK_ALIGN_CENTER);
  GtkWidget* open = makeButton(makeLabel(tr("Open"), {"tirn-caption", "tirn-bold"}, {.wholeWords = true}), tr("Open"),
                               {"tirn-plain", "tirn-open"}, [&model, platform] { model.openPlatform(platform); });
  // The name "Open" is the same in each row, so the description tells assistive tools which entry
  // it belongs to. The install button below needs it for the same reason.
  setAccessibleDescription(open, platform.name);
  gtk_box_append(GTK_BOX(buttons), open);
  GtkWidget* install =
      makeButton(makeSymbol("arrow.down.app.fill", 15), tr("Install to Home Screen"),
                 {"tirn-plain", "tirn-install-round"}, [&model, platform] { model.requestInstall(platform); });
  setAccessibleDescription(install, platform.name);
  gtk_box_append(GTK_BOX(buttons), install);
  gtk_box_append(GTK_BOX(row), buttons);
  return row;
}

GtkWidget* makeStripTile(HomeModel& model, const TirnPlatform& platform, runtime::RemoteIconCache& icons) {
  GtkWidget* tile = makeBox(GTK_ORIENTATION_VERTICAL, 8, {"tirn-strip-tile"});
  gtk_widget_set_overflow(tile, GTK_OVERFLOW_HIDDEN);
  // This is a minimum, not a fixed size. Of the 84 in height, the margin of 6, a badge of 52 and
  // the spacing of 8 use 66, which leaves 18 for the name before the tile has to grow.
  gtk_widget_set_size_request(tile, 74, 84);
  GtkWidget* icon = makeAppIconBadge(platform, 52, icons);
  gtk_widget_set_margin_top(icon, 6);
  gtk_box_append(GTK_BOX(tile), icon);
  GtkWidget* name = makeLabel(platform.name, {"tirn-caption2", "tirn-bold", "tirn-white"}, {.maxLines = 1});
  gtk_label_set_xalign(GTK_LABEL(name), 0.5);
  // Caps the label's natural width at about eight characters, so a long name does not ask for a
  // wider tile than its neighbours.
  gtk_label_set_max_width_chars(GTK_LABEL(name), 8);
  gtk_box_append(GTK_BOX(tile), name);
  GtkWidget* button =
      makeButton(tile, platform.name, {"tirn-plain"}, [&model, platform] { model.openPlatform(platform); });
  // The name goes on the button, since that is the widget returned and placed in the strip.
  gtk_widget_set_name(button, ("tirn-strip-" + platform.id).c_str());
  return button;
}

GtkWidget* makeAddSiteTile(HomeModel& model) {
  GtkWidget* tile = makeBox(GTK_ORIENTATION_VERTICAL, 8, {"tirn-add-tile"});
  // The same minimum size, spacing and top margin as makeStripTile() let this tile line up with
  // the entries beside it.
  gtk_widget_set_size_request(tile, 74, 84);
  GtkWidget* symbolBox = makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-add-symbol"});
  gtk_widget_set_halign(symbolBox, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(symbolBox, 6);
  GtkWidget* plus = makeSymbol("plus", 20);
  // The symbol takes the full width its box gets from the style, and an image centres its picture
  // in the room it has.
  gtk_widget_set_hexpand(plus, TRUE);
  gtk_box_append(GTK_BOX(symbolBox), plus);
  gtk_box_append(GTK_BOX(tile), symbolBox);
  GtkWidget* caption = makeLabel(tr("Add Site"), {"tirn-caption2", "tirn-bold", "tirn-white"}, {.wholeWords = true});
  gtk_label_set_xalign(GTK_LABEL(caption), 0.5);
  gtk_box_append(GTK_BOX(tile), caption);
  // The outline is wrapped around the tile before the button is made, so it is part of the
  // button's content and moves with it.
  GtkWidget* button = makeButton(withDashedOutline(tile, 16, 5, 0.40), tr("Add Site"), {"tirn-plain"},
                                 [&model] { model.requestAddSheet(); });
  gtk_widget_set_name(button, "tirn-add-site");
  return button;
}

GtkWidget* makeGridTile(HomeModel& model, const TirnPlatform& platform, runtime::RemoteIconCache& icons) {
  // The entry's button is the main child and the corner controls lie above it. They are separate
  // buttons, so a tap on a corner control reaches that control and not the entry underneath.
  GtkWidget* stack = gtk_overlay_new();
  gtk_widget_set_name(stack, ("tirn-grid-" + platform.id).c_str());

  GtkWidget* label = makeBox(GTK_ORIENTATION_VERTICAL, 14, {"tirn-grid-tile"});
  gtk_widget_set_overflow(label, GTK_OVERFLOW_HIDDEN);
  GtkWidget* icon = makeAppIconBadge(platform, 46, icons);
  gtk_widget_set_halign(icon, GTK_ALIGN_START);
  gtk_box_append(GTK_BOX(label), icon);
  GtkWidget* texts = makeBox(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_append(GTK_BOX(texts), makeLabel(platform.name, {"tirn-headline", "tirn-white"}, {.maxLines = 1}));
  gtk_box_append(GTK_BOX(texts), makeLabel(platform.subtitle, {"tirn-caption2", "tirn-gray"}, {.maxLines = 1}));
  gtk_box_append(GTK_BOX(label), texts);
  GtkWidget* open =
      makeButton(label, platform.name, {"tirn-plain"}, [&model, platform] { model.openPlatform(platform); });
  gtk_widget_set_hexpand(open, TRUE);
  gtk_overlay_set_child(GTK_OVERLAY(stack), open);

  GtkWidget* corner = makeBox(GTK_ORIENTATION_HORIZONTAL, 4);
  setMargins(corner, 4, 4, 4, 4);
  // Aligned to the top end, the corner box is only as large as its buttons and leaves the rest of
  // the tile free to open the entry.
  gtk_widget_set_halign(corner, GTK_ALIGN_END);
  gtk_widget_set_valign(corner, GTK_ALIGN_START);
  // The entry with the id "browser" gets no install button. A built-in entry with another id gets
  // Install alone, and a site the user added gets Install followed by Remove.
  if (platform.id != "browser") {
    GtkWidget* install =
        makeButton(makeSymbol("arrow.down.app.fill", 16, {"tirn-green"}), tr("Install to Home Screen"),
                   {"tirn-plain", "tirn-corner-button"}, [&model, platform] { model.requestInstall(platform); });
    setAccessibleDescription(install, platform.name);
    gtk_box_append(GTK_BOX(corner), install);
  }
  // Both conditions must hold, so Remove appears only on entries that are neither built in nor
  // supplied by the server.
  if (!platform.isBuiltIn && platform.isAdminDynamic != true) {
    GtkWidget* remove =
        makeButton(makeSymbol("xmark.circle.fill", 16, {"tirn-gray"}), tr("Remove"),
                   {"tirn-plain", "tirn-corner-button"}, [&model, platform] { model.removeUserSite(platform); });
    setAccessibleDescription(remove, platform.name);
    gtk_box_append(GTK_BOX(corner), remove);
  }
  if (gtk_widget_get_first_child(corner)) gtk_overlay_add_overlay(GTK_OVERLAY(stack), corner);
  return stack;
}

GtkWidget* makeAddAnyAppTile(HomeModel& model) {
  GtkWidget* tile = makeBox(GTK_ORIENTATION_VERTICAL, 10, {"tirn-add-any"});
  // The -1 leaves the width to the content and the grid; only the height has a minimum.
  gtk_widget_set_size_request(tile, -1, 132);
  gtk_widget_set_valign(tile, GTK_ALIGN_FILL);
  GtkWidget* symbol = makeSymbol("plus.app.fill", 28, {"tirn-accent-violet"});
  // The symbol and the caption both expand and lean towards the title, so spare height is split
  // between top and bottom and the group stays in the middle. With 20 to spare, each side gets 10.
  gtk_widget_set_vexpand(symbol, TRUE);
  gtk_widget_set_valign(symbol, GTK_ALIGN_END);
  gtk_box_append(GTK_BOX(tile), symbol);
  GtkWidget* title = makeLabel(tr("Add Any App"), {"tirn-headline", "tirn-white"}, {.wholeWords = true});
  gtk_label_set_xalign(GTK_LABEL(title), 0.5);
  gtk_box_append(GTK_BOX(tile), title);
  GtkWidget* caption = makeLabel(tr("Social, Video, Web"), {"tirn-caption", "tirn-gray"}, {.wholeWords = true});
  gtk_label_set_xalign(GTK_LABEL(caption), 0.5);
  gtk_widget_set_vexpand(caption, TRUE);
  gtk_widget_set_valign(caption, GTK_ALIGN_START);
  gtk_box_append(GTK_BOX(tile), caption);
  GtkWidget* button = makeButton(withDashedOutline(tile, 18, 6, 0.45), tr("Add Any App"), {"tirn-plain"},
                                 [&model] { model.requestAddSheet(); });
  gtk_widget_set_name(button, "tirn-add-any-app");
  gtk_widget_set_hexpand(button, TRUE);
  // Its label's spacers expand inside the tile only: left to spread, they
  // would make the grid take the page's spare height for this last row.
  gtk_widget_set_vexpand(button, FALSE);
  return button;
}

}  // namespace tirn::home
