/*
 * Builds a two-page GtkStack, one start page and one web page, and keeps both in step with the
 * home model. Clicks and typed text go to the model as calls; its change notice then brings
 * refresh(), which picks the visible page and writes the texts, popup count and desktop icon back.
 * The following_ flag breaks the loop this would form, since setting a field's text emits the same
 * signal as typing does. Both pages must be built before the first refresh(), because it touches
 * widgets on each.
 */
#include "app/home/browser_workspace_view.h"

#include <algorithm>
#include <string>

#include "app/home/browser_workspace_model.h"
#include "app/home/workspace_style.h"
#include "app/runtime/brand_app_icon_view.h"
#include "app/runtime/localized.h"
#include "app/runtime/system_symbols.h"
#include "app/screens/drawn_views.h"
#include "app/screens/ui_helpers.h"

namespace tirn::home {
namespace {

constexpr const char kStartPage[] = "start";
constexpr const char kWebMode[] = "web";
// Only marked for translation here; historyRow() looks it up with tr() when the row is built.
constexpr const char* kZeroHistory = localizable("Zero History Mode \u2022 No Search or Browsing History Saved");

// Turns the colour names of browserQuickSites() into red, green and blue parts from 0 to 1. An
// unlisted name gets the last colour and raises no error, so a site with a new colour name needs a
// line here.
runtime::IconColor systemColor(const std::string& name) {
  if (name == "cyan") return {0.20, 0.68, 0.90};
  if (name == "red") return {1.00, 0.23, 0.19};
  if (name == "pink") return {1.00, 0.18, 0.33};
  if (name == "blue") return {0.00, 0.48, 1.00};
  if (name == "orange") return {1.00, 0.58, 0.00};
  return {0.00, 0.78, 0.75};
}

// A null cssClass leaves the label without a class of its own, as for the popup count and the tile
// names.
GtkWidget* label(const char* text, const char* cssClass) {
  GtkWidget* widget = gtk_label_new(text);
  if (cssClass) gtk_widget_add_css_class(widget, cssClass);
  return widget;
}

// Shared by the start page's pill and the web mode's strip, which differ in CSS class and lock
// size. Wrapping keeps the long sentence from forcing a large minimum width on the window.
GtkWidget* historyRow(const char* cssClass, int symbolPixels) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_add_css_class(box, cssClass);
  gtk_box_append(GTK_BOX(box), screens::makeSymbol("lock.fill", symbolPixels));
  GtkWidget* text = label(tr(kZeroHistory), nullptr);
  gtk_label_set_wrap(GTK_LABEL(text), TRUE);
  gtk_box_append(GTK_BOX(box), text);
  return box;
}

// Uses a bare GtkText, which has no frame of its own, so the capsule around it supplies the look.
// The placeholder doubles as the accessible name, as no visible label stands beside the field.
GtkWidget* entry(const char* placeholder, GtkInputPurpose purpose) {
  GtkWidget* field = gtk_text_new();
  gtk_text_set_placeholder_text(GTK_TEXT(field), placeholder);
  gtk_text_set_input_purpose(GTK_TEXT(field), purpose);
  // No spelling or completion helpers that might keep what is typed.
  gtk_text_set_input_hints(GTK_TEXT(field),
                           static_cast<GtkInputHints>(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI |
                                                      GTK_INPUT_HINT_LOWERCASE | GTK_INPUT_HINT_PRIVATE));
  gtk_widget_set_hexpand(field, TRUE);
  // The -1 ends the variadic property list; without it GTK would read past the last argument.
  gtk_accessible_update_property(GTK_ACCESSIBLE(field), GTK_ACCESSIBLE_PROPERTY_LABEL, placeholder, -1);
  return field;
}

}  // namespace

BrowserWorkspaceView::BrowserWorkspaceView(HomeModel& model, TirnPlatform platform, runtime::WebProgressState& progress)
    : model_(model),
      platform_(std::move(platform)),
      progress_(std::make_unique<runtime::WebLoadProgressBar>(progress.progress)) {
  // progress_ and slot_ are already constructed at this point, which buildWebMode() relies on when
  // it places their widgets in the page.
  root_ = platform::GObjectPtr<GtkWidget>::retain(gtk_stack_new());
  gtk_widget_add_css_class(root_.get(), "browser-workspace");
  gtk_stack_add_named(GTK_STACK(root_.get()), buildStartPage(), kStartPage);
  gtk_stack_add_named(GTK_STACK(root_.get()), buildWebMode(), kWebMode);
  modelChanged_ = model_.observe([this] { refresh(); });
  // Shows the model's present state at once, without waiting for its first change.
  refresh();
}

// Ends the model's notices before root_ lets go of the widgets, since refresh() works through raw
// pointers into that tree.
BrowserWorkspaceView::~BrowserWorkspaceView() { modelChanged_.cancel(); }

// Lays out a fixed header above a scrolling body. The member pointers it fills (count_, capsule_,
// search_, go_) own nothing: the widgets live as long as the tree under root_ holds them.
GtkWidget* BrowserWorkspaceView::buildStartPage() {
  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);

  // Header.
  GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_add_css_class(header, "browser-header");
  GtkWidget* homeLabel = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_append(GTK_BOX(homeLabel), tavixOrbNew(26));
  gtk_box_append(GTK_BOX(homeLabel), screens::makeSymbol("chevron.left", 12));
  GtkWidget* home = iconButton(homeLabel, tr("Home"), "browser-tool");
  // The swapped connect passes `this` as the handler's first argument, so a lambda without
  // captures, made a plain function pointer by the +, can reach the view.
  g_signal_connect_swapped(home, "clicked", G_CALLBACK(+[](BrowserWorkspaceView* self) { self->model_.goHome(); }), this);
  gtk_box_append(GTK_BOX(header), home);
  gtk_box_append(GTK_BOX(header), label(tr("TAVIX Browser"), "browser-title"));
  // An empty box that expands takes up the spare width and pushes the popup capsule to the far end
  // of the header.
  GtkWidget* spacer = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_hexpand(spacer, TRUE);
  gtk_box_append(GTK_BOX(header), spacer);
  GtkWidget* capsuleLabel = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_append(GTK_BOX(capsuleLabel), screens::makeSymbol("shield.lefthalf.filled", 12));
  count_ = label("0", nullptr);
  gtk_box_append(GTK_BOX(capsuleLabel), count_);
  capsule_ = iconButton(capsuleLabel, tr("Blocked popups"), "blocked-capsule");
  g_signal_connect_swapped(capsule_, "clicked",
                           G_CALLBACK(+[](BrowserWorkspaceView* self) { self->model_.blockedCapsuleTapped(); }), this);
  gtk_box_append(GTK_BOX(header), capsule_);
  gtk_box_append(GTK_BOX(page), header);

  // Body.
  GtkWidget* body = gtk_box_new(GTK_ORIENTATION_VERTICAL, 20);
  gtk_widget_set_margin_top(body, 28);
  gtk_widget_set_margin_bottom(body, 20);
  GtkWidget* logo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_add_css_class(logo, "browser-logo");
  gtk_widget_set_size_request(logo, 82, 82);
  gtk_widget_set_halign(logo, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(logo, GTK_ALIGN_CENTER);
  GtkWidget* logoOrb = tavixOrbNew(62);
  // With the box at 82 and the orb at 62, 20 pixels remain, so a top margin of 10 splits them
  // evenly above and below.
  gtk_widget_set_margin_top(logoOrb, 10);
  gtk_box_append(GTK_BOX(logo), logoOrb);
  gtk_box_append(GTK_BOX(body), logo);

  GtkWidget* title = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* heading = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_halign(heading, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(heading), label(tr("TAVI"), "browser-heading"));
  // The brand's "X" in the violet gradient of its other marks.
  gtk_box_append(GTK_BOX(heading), screens::makeGradientText(tr("X"), 28, PANGO_WEIGHT_ULTRABOLD, {0.65, 0.35, 1.00},
                                                             {0.85, 0.55, 1.00}));
  // The box has no spacing, so the first two parts read as one word and the leading space in this
  // text makes the gap. A translation has to keep that space.
  gtk_box_append(GTK_BOX(heading), label(tr(" Search"), "browser-heading-search"));
  gtk_box_append(GTK_BOX(title), heading);
  gtk_box_append(GTK_BOX(title), label(tr("Personal \u2022 Ad-Free \u2022 Private Browser"), "browser-tagline"));
  gtk_box_append(GTK_BOX(body), title);

  GtkWidget* capsule = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_add_css_class(capsule, "search-capsule");
  GtkWidget* glass = screens::makeSymbol("magnifyingglass", 16);
  gtk_widget_add_css_class(glass, "lilac");
  gtk_box_append(GTK_BOX(capsule), glass);
  search_ = entry(tr("Search the web or enter URL..."), GTK_INPUT_PURPOSE_URL);
  g_signal_connect_swapped(search_, "changed", G_CALLBACK(+[](BrowserWorkspaceView* self) {
                             // Text written by refresh() also emits "changed"; without this return
                             // it would go back to the model as if it had been typed.
                             if (self->following_) return;
                             self->model_.setBrowserSearchDraft(gtk_editable_get_text(GTK_EDITABLE(self->search_)));
                           }),
                           this);
  // Serves both Enter in the field and the go button. The draft is copied first, so the query
  // stays intact even if launching it alters the model's draft.
  auto submitDraft = +[](BrowserWorkspaceView* self) {
    const std::string draft = self->model_.browserSearchDraft();
    self->model_.launchBrowserQuery(draft);
  };
  g_signal_connect_swapped(search_, "activate", G_CALLBACK(submitDraft), this);
  gtk_box_append(GTK_BOX(capsule), search_);
  go_ = iconButton(screens::makeSymbol("arrow.right", 14), tr("Search"), "search-go");
  g_signal_connect_swapped(go_, "clicked", G_CALLBACK(submitDraft), this);
  gtk_box_append(GTK_BOX(capsule), go_);
  gtk_box_append(GTK_BOX(body), capsule);

  GtkWidget* pill = historyRow("history-pill", 11);
  gtk_widget_set_halign(pill, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(body), pill);

  GtkWidget* quick = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_margin_start(quick, 18);
  gtk_widget_set_margin_end(quick, 18);
  gtk_widget_set_margin_top(quick, 8);
  GtkWidget* quickTitle = label(tr("Quick Sites"), "quick-title");
  gtk_label_set_xalign(GTK_LABEL(quickTitle), 0);
  gtk_box_append(GTK_BOX(quick), quickTitle);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 10);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_homogeneous(GTK_GRID(grid), TRUE);
  const auto& sites = browserQuickSites();
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const BrowserQuickSite& site = sites[i];
    GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    std::string id = site.name;
    // The icon id is the name in lower case, so "YouTube" becomes "youtube". The unsigned char
    // parameter matters because tolower is undefined for most negative values.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    runtime::BrandAppIconView icon{id, site.name, site.symbol, systemColor(site.color), 42, ""};
    GtkWidget* iconWidget = icon.makeTileWidget();
    gtk_widget_set_halign(iconWidget, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(tile), iconWidget);
    GtkWidget* name = label(site.name.c_str(), nullptr);
    gtk_label_set_single_line_mode(GTK_LABEL(name), TRUE);
    gtk_box_append(GTK_BOX(tile), name);
    GtkWidget* button = iconButton(tile, site.name.c_str(), "quick-tile");
    gtk_widget_set_hexpand(button, TRUE);
    // The handler outlives this pass of the loop, so it holds its own copy of the address.
    screens::onClicked(button, [this, address = site.address] { model_.launchBrowserQuery(address); });
    // Fills three columns in reading order: the fifth site, i = 4, lands in column 4 % 3 = 1 of
    // row 4 / 3 = 1, counted from zero.
    gtk_grid_attach(GTK_GRID(grid), button, static_cast<int>(i % 3), static_cast<int>(i / 3), 1, 1);
  }
  gtk_box_append(GTK_BOX(quick), grid);
  gtk_box_append(GTK_BOX(body), quick);

  GtkWidget* scroller = gtk_scrolled_window_new();
  // With sideways scrolling off, the body has to fit the width given, and only its height scrolls.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), body);
  gtk_widget_set_vexpand(scroller, TRUE);
  gtk_box_append(GTK_BOX(page), scroller);
  return page;
}

// Stacks the toolbar, history strip, load bar and web view slot. The slot's widget is placed once;
// setWebView() later hands the live view to that same slot.
GtkWidget* BrowserWorkspaceView::buildWebMode() {
  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* toolbar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_add_css_class(toolbar, "browser-toolbar");
  GtkWidget* home = iconButton(tavixOrbNew(26), tr("Home"), "browser-tool");
  g_signal_connect_swapped(home, "clicked", G_CALLBACK(+[](BrowserWorkspaceView* self) { self->model_.goHome(); }), this);
  gtk_box_append(GTK_BOX(toolbar), home);
  back_ = iconButton(screens::makeSymbol("chevron.left", 16), tr("Back"), "browser-tool");
  g_signal_connect_swapped(back_, "clicked", G_CALLBACK(+[](BrowserWorkspaceView* self) { self->back(); }), this);
  gtk_box_append(GTK_BOX(toolbar), back_);
  GtkWidget* addressCapsule = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_add_css_class(addressCapsule, "address-capsule");
  gtk_widget_set_hexpand(addressCapsule, TRUE);
  address_ = entry(tr("Search or enter URL"), GTK_INPUT_PURPOSE_URL);
  gtk_widget_add_css_class(address_, "address-field");
  g_signal_connect_swapped(address_, "changed", G_CALLBACK(+[](BrowserWorkspaceView* self) {
                             // The same guard as in the search field. Real typing goes straight
                             // into the model's current URL string, which therefore holds
                             // unfinished text until Enter launches it.
                             if (self->following_) return;
                             self->model_.setCurrentURLString(gtk_editable_get_text(GTK_EDITABLE(self->address_)));
                           }),
                           this);
  g_signal_connect_swapped(address_, "activate", G_CALLBACK(+[](BrowserWorkspaceView* self) {
                             // Copied so that the typed text survives if the launch replaces the
                             // current URL string while the query is still being read.
                             const std::string typed = self->model_.currentURLString();
                             self->model_.launchBrowserQuery(typed);
                           }),
                           this);
  gtk_box_append(GTK_BOX(addressCapsule), address_);
  gtk_box_append(GTK_BOX(toolbar), addressCapsule);
  searchHome_ = iconButton(screens::makeSymbol("magnifyingglass.circle.fill", 16), tr("Search home"), "browser-tool");
  g_signal_connect_swapped(searchHome_, "clicked",
                           G_CALLBACK(+[](BrowserWorkspaceView* self) { self->model_.showBrowserSearchHome(); }), this);
  gtk_box_append(GTK_BOX(toolbar), searchHome_);
  GtkWidget* reload = iconButton(screens::makeSymbol("arrow.clockwise", 16), tr("Reload"), "browser-tool");
  g_signal_connect_swapped(reload, "clicked", G_CALLBACK(+[](BrowserWorkspaceView* self) { self->model_.requestReload(); }),
                           this);
  gtk_box_append(GTK_BOX(toolbar), reload);
  // Remembers which mode the icon shows, so refresh() swaps the icon only when the mode differs.
  desktopShown_ = model_.isDesktopMode();
  desktopIcon_ = screens::makeSymbol(browserDesktopButtonSymbol(desktopShown_), 16);
  desktop_ = iconButton(desktopIcon_, tr("Desktop site"), "browser-tool");
  g_signal_connect_swapped(desktop_, "clicked",
                           G_CALLBACK(+[](BrowserWorkspaceView* self) { self->model_.toggleDesktopMode(); }), this);
  gtk_box_append(GTK_BOX(toolbar), desktop_);
  gtk_box_append(GTK_BOX(page), toolbar);
  gtk_box_append(GTK_BOX(page), historyRow("history-strip", 10));

  gtk_box_append(GTK_BOX(page), progress_->widget());

  gtk_box_append(GTK_BOX(page), slot_.widget());
  return page;
}

// Tells the model whether the page has history and leaves it to decide what going back means. An
// empty slot counts as no history, and the null test must come first because WebKit's call needs a
// real view.
void BrowserWorkspaceView::back() {
  const bool canGoBack = slot_.view() && webkit_web_view_can_go_back(slot_.view());
  model_.browserBack(canGoBack);
}

void BrowserWorkspaceView::refresh() {
  gtk_stack_set_visible_child_name(GTK_STACK(root_.get()), model_.browserShowingStartPage() ? kStartPage : kWebMode);
  // Raised just around the two text writes. GTK emits "changed" during the call itself, so typing
  // after this block is reported as usual.
  following_ = true;
  // Equal text is left alone, because setting it again would throw the cursor to the start. If
  // typing "a" makes the draft "a" and the model sends its notice, the comparison finds nothing to
  // write.
  if (model_.browserSearchDraft() != gtk_editable_get_text(GTK_EDITABLE(search_)))
    gtk_editable_set_text(GTK_EDITABLE(search_), model_.browserSearchDraft().c_str());
  if (model_.currentURLString() != gtk_editable_get_text(GTK_EDITABLE(address_)))
    gtk_editable_set_text(GTK_EDITABLE(address_), model_.currentURLString().c_str());
  following_ = false;
  gtk_label_set_text(GTK_LABEL(count_), std::to_string(model_.blockedCount()).c_str());
  if (desktopShown_ != model_.isDesktopMode()) {
    desktopShown_ = model_.isDesktopMode();
    // Changes the image inside the existing button, so the button and its click handler stay. The
    // cast needs makeSymbol() to have returned a GtkImage.
    gtk_image_set_from_icon_name(GTK_IMAGE(desktopIcon_),
                                 runtime::iconNameForSymbol(browserDesktopButtonSymbol(desktopShown_)).c_str());
  }
}

}  // namespace tirn::home
