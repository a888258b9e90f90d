/*
 * Builds the menu and orb widgets once and keeps a reference to each, so they can leave one
 * overlay and join another. Clicks on the orb, the close button and the backdrop only change the
 * model's menu flag; visibility follows when refresh() reads it. While attached, the overlay asks
 * onChildPosition for each control's rectangle. The drag handlers feed the shared placement and
 * then ask for a new allocation, so a moving orb is placed by the same code as a resting one.
 */
#include "app/home/orb_controls.h"

#include <cmath>
#include <string>

#include "app/home/workspace_style.h"
#include "app/runtime/localized.h"
#include "app/screens/ui_helpers.h"

namespace tirn::home {
namespace {

// Used both to measure the panel's height and to allocate it; the two must agree or wrapped rows
// would get the wrong height.
constexpr int kPanelWidth = 250;
constexpr int kPanelLeading = 16;

// Lets `label` break its lines at spaces only: a hyphenated word such as
// "Sign-Up" stays whole on its line.
void breakAtSpacesOnly(GtkWidget* label, const std::string& text) {
  // Walks the text word by word. For "Sign-Up Now" the first word spans bytes 0 to 7 with its
  // hyphen at 4, so it gets a no-break range; the next starts at 8 and has none.
  PangoAttrList* attributes = pango_attr_list_new();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    // The search runs to the end of the text, so a hyphen in a later word is found at or past
    // `end` and does not count. No hyphen gives npos, which is larger than any `end`.
    if (text.find('-', start) < end) {
      PangoAttribute* whole = pango_attr_allow_breaks_new(FALSE);
      // Pango counts these indices in bytes, as std::string does, so titles with multi-byte
      // characters need no conversion. The end index is exclusive.
      whole->start_index = static_cast<guint>(start);
      whole->end_index = static_cast<guint>(end);
      // The list takes ownership of the attribute, so it is not freed here.
      pango_attr_list_insert(attributes, whole);
    }
    // Steps over the space. Two spaces in a row give an empty word, which gets no attribute.
    start = end + 1;
  }
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  // The label holds its own reference to the list; this drops the local one.
  pango_attr_list_unref(attributes);
}

GtkWidget* menuRow(const AppMenuRow& row) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icon = screens::makeSymbol(row.symbol, 16);
  // A fixed minimum width keeps the titles aligned although the symbols differ in width.
  gtk_widget_set_size_request(icon, 22, -1);
  gtk_box_append(GTK_BOX(box), icon);
  GtkWidget* label = gtk_label_new(row.title.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  // A title wider than the panel takes a second line rather than lose words.
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD);
  breakAtSpacesOnly(label, row.title);
  gtk_widget_set_valign(icon, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(label, TRUE);
  gtk_box_append(GTK_BOX(box), label);
  GtkWidget* button = gtk_button_new();
  gtk_button_set_child(GTK_BUTTON(button), box);
  gtk_widget_add_css_class(button, "orb-menu-row");
  // The button's child is a box, so the title is set as its accessible name explicitly.
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, row.title.c_str(), -1);
  return button;
}

}  // namespace

OrbControls::OrbControls(HomeModel& model, OrbPlacement& placement, MediaPool& pool, TirnPlatform platform)
    : model_(model), placement_(placement), pool_(pool), platform_(std::move(platform)) {
  // Backdrop: a tap closes the menu.
  backdrop_ = platform::GObjectPtr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_widget_add_css_class(backdrop_.get(), "orb-backdrop");
  GtkGesture* click = gtk_gesture_click_new();
  // The swapped connection passes `self` first, and the handler ignores the signal's own
  // arguments.
  g_signal_connect_swapped(click, "released", G_CALLBACK(+[](OrbControls* self) { self->model_.setShowAppMenu(false); }),
                           this);
  gtk_widget_add_controller(backdrop_.get(), GTK_EVENT_CONTROLLER(click));

  // Panel: header, then the rows.
  GtkWidget* panel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  panel_ = platform::GObjectPtr<GtkWidget>::retain(panel);
  gtk_widget_add_css_class(panel, "orb-menu-panel");
  GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_margin_bottom(header, 4);
  gtk_box_append(GTK_BOX(header), tavixOrbNew(22));
  GtkWidget* title = gtk_label_new(platform_.name.c_str());
  gtk_widget_add_css_class(title, "orb-menu-title");
  gtk_label_set_xalign(GTK_LABEL(title), 0);
  gtk_label_set_ellipsize(GTK_LABEL(title), PANGO_ELLIPSIZE_END);
  gtk_widget_set_hexpand(title, TRUE);
  gtk_box_append(GTK_BOX(header), title);
  GtkWidget* close = iconButton(screens::makeSymbol("xmark", 12), tr("Close"), "orb-menu-close");
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(+[](OrbControls* self) { self->model_.setShowAppMenu(false); }),
                           this);
  gtk_box_append(GTK_BOX(header), close);
  gtk_box_append(GTK_BOX(panel), header);
  rows_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_append(GTK_BOX(panel), rows_);
  // Needs rows_ to exist, and records the desktop mode so that the refresh() below does not build
  // the rows a second time.
  rebuildRows();

  // Orb: a button that toggles the menu.
  GtkWidget* orb = iconButton(tavixOrbNew(static_cast<int>(kOrbSize)), tr("TAVIX menu"), "orb-button");
  orb_ = platform::GObjectPtr<GtkWidget>::retain(orb);
  g_signal_connect_swapped(orb, "clicked",
                           G_CALLBACK(+[](OrbControls* self) { self->model_.setShowAppMenu(!self->model_.showAppMenu()); }),
                           this);
  // Sets the first visibility from the model; it touches the backdrop, panel and orb, so all three
  // must be built by now.
  refresh();
}

// The hook's own destructor removes only its handlers, so the widgets are taken out of the overlay
// here.
OrbControls::~OrbControls() { detach(); }

void OrbControls::rebuildRows() {
  while (GtkWidget* child = gtk_widget_get_first_child(rows_)) gtk_box_remove(GTK_BOX(rows_), child);
  rowButtons_.clear();
  // Remembered so refresh() can tell when the rows no longer match the mode.
  rowsDesktopMode_ = model_.isDesktopMode();
  for (const AppMenuRow& row : appMenuRows(platform_.id, rowsDesktopMode_)) {
    GtkWidget* button = menuRow(row);
    // The action is copied into the closure, since `row` ends with its loop pass; the platform and
    // model are read through `this` at click time.
    screens::onClicked(button, [this, action = row.action] { performAppMenuAction(action, platform_, model_, pool_); });
    gtk_box_append(GTK_BOX(rows_), button);
    rowButtons_.push_back(button);
  }
}

void OrbControls::refresh() {
  if (model_.isDesktopMode() != rowsDesktopMode_) rebuildRows();
  const bool menu = model_.showAppMenu();
  gtk_widget_set_visible(backdrop_.get(), menu);
  gtk_widget_set_visible(panel_.get(), menu);
  gtk_widget_set_visible(orb_.get(), TRUE);
}

void OrbControls::attach(GtkOverlay* overlay) {
  // Attaching again to the same overlay changes nothing, so the widgets are not added twice.
  if (hook_.overlay() == overlay) return;
  // A widget can have only one parent, so the old overlay must release these before the new one
  // takes them.
  detach();
  gtk_overlay_add_overlay(overlay, backdrop_.get());
  gtk_overlay_add_overlay(overlay, panel_.get());
  gtk_overlay_add_overlay(overlay, orb_.get());
  hook_.attach(overlay, {onChildPosition, onDragBegin, onDragUpdate, onDragEnd}, this);
}

void OrbControls::detach() {
  // Read before the hook detaches, because that sets its overlay to null.
  GtkOverlay* overlay = hook_.overlay();
  if (!overlay) return;
  hook_.detach();
  for (GtkWidget* widget : {orb_.get(), panel_.get(), backdrop_.get()}) {
    // Skips a widget that is no longer a child of this overlay.
    if (gtk_widget_get_parent(widget) == GTK_WIDGET(overlay)) gtk_overlay_remove_overlay(overlay, widget);
  }
}

// Needs an attached hook; its caller, onDragEnd, runs from the gesture on that overlay.
OrbLimits OrbControls::limits() const {
  GtkWidget* overlay = GTK_WIDGET(hook_.overlay());
  return orbLimits(gtk_widget_get_width(overlay), gtk_widget_get_height(overlay));
}

// Returning TRUE accepts the rectangle written here. FALSE leaves a foreign child to the next
// handler or the overlay's default placement, which lets several controls share one overlay.
gboolean OrbControls::onChildPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<OrbControls*>(data);
  const int width = gtk_widget_get_width(GTK_WIDGET(overlay));
  const int height = gtk_widget_get_height(GTK_WIDGET(overlay));
  if (child == self->backdrop_.get()) {
    *allocation = {0, 0, width, height};
    return TRUE;
  }
  if (child == self->panel_.get()) {
    int minimum = 0;
    int natural = 0;
    // Titles can wrap, so the height is measured for the panel's real width. In an overlay 800
    // high, a panel of natural height 300 starts at 250.
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, kPanelWidth, &minimum, &natural, nullptr, nullptr);
    *allocation = {kPanelLeading, (height - natural) / 2, kPanelWidth, natural};
    return TRUE;
  }
  if (child == self->orb_.get()) {
    // The offset's x is the orb's left edge, while y is counted from the overlay's vertical centre
    // to the orb's centre. At height 800 and y 0, the top is 400 less half of kOrbSize.
    Offset offset = self->placement_.orbOffset(orbLimits(width, height));
    *allocation = {static_cast<int>(std::lround(offset.x)),
                   static_cast<int>(std::lround(height / 2.0 + offset.y - kOrbSize / 2)), static_cast<int>(kOrbSize),
                   static_cast<int>(kOrbSize)};
    return TRUE;
  }
  return FALSE;
}

void OrbControls::onDragBegin(GtkGestureDrag* gesture, double x, double y, gpointer data) {
  auto* self = static_cast<OrbControls*>(data);
  self->touchOnOrb_ = widgetContains(self->orb_.get(), GTK_WIDGET(self->hook_.overlay()), x, y);
  if (!self->touchOnOrb_) {
    // Gives up the touch, so this gesture does not hold input meant for the widgets below.
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
    return;
  }
  self->placement_.touchBegan();
}

void OrbControls::onDragUpdate(GtkGestureDrag* gesture, double x, double y, gpointer data) {
  auto* self = static_cast<OrbControls*>(data);
  if (!self->touchOnOrb_) return;
  // Here x and y are distances from the start point, not positions as in onDragBegin.
  self->placement_.touchMoved({x, y});
  if (self->placement_.isDragging()) {
    // A drag: the orb's button must not take it as a tap.
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
    // The placement has changed but no widget size has, so a new allocation is enough to run
    // onChildPosition again.
    gtk_widget_queue_allocate(GTK_WIDGET(self->hook_.overlay()));
  }
}

void OrbControls::onDragEnd(GtkGestureDrag*, double x, double y, gpointer data) {
  auto* self = static_cast<OrbControls*>(data);
  if (!self->touchOnOrb_) return;
  self->touchOnOrb_ = false;
  // A tap is the button's: it toggles the menu on its own.
  self->placement_.touchEnded({x, y}, self->limits());
  // Ending the touch can settle the orb at another offset, so it is placed once more.
  gtk_widget_queue_allocate(GTK_WIDGET(self->hook_.overlay()));
}

}  // namespace tirn::home
