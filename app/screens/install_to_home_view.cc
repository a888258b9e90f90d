/*
 * Builds the install sheet for one platform and runs the profile hand-over from its download
 * button. A press is recorded in handOver_, the shield is asked to install, and its answer comes
 * back through a callback that updates the same state. render() derives the button and the error
 * line from that state after each step. The rest of the sheet is fixed once the constructor is
 * done.
 */
#include "app/screens/install_to_home_view.h"

#include "app/runtime/brand_app_icon_view.h"
#include "app/runtime/system_symbols.h"
#include "app/screens/ui_helpers.h"

namespace tirn::screens {

InstallToHomeSheet::InstallToHomeSheet(runtime::TirnPlatform platform, DnsShieldService& shield,
                                       runtime::RemoteIconCache& icons)
    : platform_(std::move(platform)), shield_(shield) {
  // The parameter has been moved from by now, so everything below reads the member platform_.
  InstallSheetTexts texts = installSheetTexts(platform_.name);
  GtkWidget* stack = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  // The four GTK margin setters share one signature, so the loop can call each of them with 16.
  for (auto margin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
                      gtk_widget_set_margin_end})
    margin(stack, 16);

  // Header card.
  GtkWidget* header = addClasses(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14), {"install-header-card"});
  runtime::Rgb accent = runtime::rgbOf(platform_.accentColor());
  // A platform without an icon address passes an empty string, next to the name and symbol the
  // icon view also receives.
  runtime::BrandAppIconView icon{platform_.id, platform_.name, platform_.systemIcon,
                                 {accent.red, accent.green, accent.blue}, 64, platform_.iconUrl.value_or("")};
  GtkWidget* iconWidget = icon.makeWidget(icons);
  gtk_widget_set_valign(iconWidget, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(header), iconWidget);
  GtkWidget* headerTexts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_valign(headerTexts, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(headerTexts, TRUE);
  gtk_box_append(GTK_BOX(headerTexts), makeLabel(texts.headerTitle, {"sheet-title3", "sheet-bold", "sheet-white"}));
  gtk_box_append(GTK_BOX(headerTexts), makeLabel(texts.headerSubtitle, {"sheet-caption", "sheet-violet-text"}));
  gtk_box_append(GTK_BOX(headerTexts),
                 makeLabel(tr("Ad-Free • Zero History • Background Ready"), {"sheet-caption2", "sheet-system-green"}));
  gtk_box_append(GTK_BOX(header), headerTexts);
  gtk_box_append(GTK_BOX(stack), header);

  // Download button and the hand-over's failure line.
  downloadSymbol_ = makeSymbol("arrow.down.circle.fill", 24);
  downloadLabel_ = makeLabel("", {"sheet-headline", "sheet-bold", "sheet-white"}, {.xalign = 0.5f, .centreLines = true});
  GtkWidget* look = addClasses(makeCentredRow(downloadSymbol_, downloadLabel_, 10), {"install-download"});
  // Label and accessible name start empty; render() fills in both for the current state.
  download_ = makeButton(look, "", {"sheet-plain"}, [this] { pressDownload(); });
  gtk_widget_set_name(download_, "install-download");
  gtk_box_append(GTK_BOX(stack), download_);
  errorLine_ = makeLabel("", {"sheet-caption", "install-error"}, {.xalign = 0.5f, .centreLines = true});
  // The description tells screen readers that the line is an error, which sighted users see from
  // its style.
  gtk_accessible_update_property(GTK_ACCESSIBLE(errorLine_), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, tr("Error"), -1);
  gtk_box_append(GTK_BOX(stack), errorLine_);

  // Instructions card.
  GtkWidget* card = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 12), {"sheet-card"});
  gtk_box_append(GTK_BOX(card), makeLabel(tr("How to Install App Icon Profile:"), {"sheet-headline", "sheet-white"}));
  const char* numbers[] = {"1", "2", "3"};
  // The bound must match the three entries in `numbers` and in InstallSheetTexts::steps.
  for (int i = 0; i < 3; ++i) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    GtkWidget* number = makeLabel(numbers[i], {"sheet-caption", "sheet-bold", "install-step-number"},
                                  {.wrap = false, .xalign = 0.5f});
    // The number stays level with the first line when its instruction wraps.
    gtk_widget_set_valign(number, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(row), number);
    GtkWidget* text = makeLabel(texts.steps[i], {"sheet-caption", "install-step-text"});
    gtk_widget_set_hexpand(text, TRUE);
    gtk_box_append(GTK_BOX(row), text);
    gtk_box_append(GTK_BOX(card), row);
  }
  gtk_box_append(GTK_BOX(stack), card);

  // Settings button.
  GtkWidget* settingsLabel = makeLabel(tr("Open iPhone Settings (Profile Downloaded)"),
                                       {"sheet-subheadline", "sheet-bold"}, {.xalign = 0.5f, .centreLines = true});
  GtkWidget* settingsLook =
      addClasses(makeCentredRow(makeSymbol("gearshape.fill", 16), settingsLabel, 8), {"install-settings"});
  GtkWidget* settings = makeButton(settingsLook, tr("Open iPhone Settings (Profile Downloaded)"), {"sheet-plain"},
                                   [this] { shield_.openIOSSettings(); });
  gtk_widget_set_name(settings, "install-open-settings");
  gtk_box_append(GTK_BOX(stack), settings);

  root_ = makeSheetScroll(stack);
  // The first render shows the not-started look and hides the empty error line.
  render();
}

// Starts one hand-over and shows its waiting state before the shield is asked.
void InstallToHomeSheet::pressDownload() {
  // The attempt is numbered before the request, so even an answer given during the call finds its
  // number current. After presses 1 and 2, a late answer to 1 is ignored and only 2 counts.
  int attempt = handOver_.press();
  render();
  // The answer may come after the sheet is closed, and a weak pointer neither keeps the sheet
  // alive nor leaves a dangling one. This needs the sheet to be owned by a std::shared_ptr;
  // otherwise the lock fails and every answer is dropped.
  std::weak_ptr<InstallToHomeSheet> weak = weak_from_this();
  shield_.installWebClipProfile(platform_, [weak, attempt](bool started) {
    if (auto self = weak.lock()) {
      self->handOver_.finished(attempt, started);
      // This touches GTK widgets, so the answer has to arrive on the GTK main thread.
      self->render();
    }
  });
}

// Applies the whole look each time instead of tracking differences, so anything set for an earlier
// state is undone. After a failure, for example, a new press clears the error line.
void InstallToHomeSheet::render() {
  DownloadButtonLook look = downloadButtonLook(platform_.name, handOver_.state());
  gtk_label_set_text(GTK_LABEL(downloadLabel_), look.label.c_str());
  gtk_image_set_from_icon_name(GTK_IMAGE(downloadSymbol_), runtime::iconNameForSymbol(look.symbol).c_str());
  // The style class goes on the button's child, the row that carries the "install-download" look,
  // not on the button itself.
  GtkWidget* face = gtk_button_get_child(GTK_BUTTON(download_));
  if (look.green) {
    gtk_widget_add_css_class(face, "downloading");
  } else {
    // Removing a class that is not set does nothing, so no check of the previous look is needed.
    gtk_widget_remove_css_class(face, "downloading");
  }
  gtk_widget_set_sensitive(download_, look.sensitive);
  setAccessibleName(download_, look.label);
  gtk_label_set_text(GTK_LABEL(errorLine_), look.errorLine.c_str());
  // Hiding the empty label also removes the gap the stack's spacing would leave around it.
  gtk_widget_set_visible(errorLine_, !look.errorLine.empty());
}

}  // namespace tirn::screens
