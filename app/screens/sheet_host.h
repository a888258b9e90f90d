// SheetHost: the in-window modal pane every sheet of the home screen is
// shown in. The home frame puts widget() as the top layer of its overlay;
// the host is invisible (and lets input through) while no sheet is up.
// While one is, a dimmer covers the window and a pane slides up from the
// bottom with a header ("Close" at the leading end, the title, an optional
// confirmation button) above the sheet's content. Escape closes the sheet
// as the pane's close button does. One sheet at a time: presenting another
// replaces the one on screen (the sheet arbiter decides when that may
// happen). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "app/runtime/localized.h"
#include "platform/gobject_ptr.h"

namespace tirn::screens {

struct SheetOptions {
  std::string title;
  // The title as a large heading under the bar, instead of inline in it.
  bool largeTitle = false;
  // The leading bar button; it only closes the sheet.
  std::string closeLabel = tr("Close");
  // An extra class on the header (the popup window sheet's own bar colour).
  std::string headerClass;
  // The trailing bar button, none when null. The sheet keeps it and sets
  // its sensitivity; the host only places it.
  GtkWidget* confirmButton = nullptr;
};

// The action on widget() that closes the sheet on screen (Escape's action).
inline constexpr const char kSheetCloseAction[] = "sheet.close";

class SheetHost {
 public:
  SheetHost();
  ~SheetHost();
  SheetHost(const SheetHost&) = delete;
  SheetHost& operator=(const SheetHost&) = delete;

  GtkWidget* widget() const { return root_.get(); }

  // Shows `content` in the pane. `closed` runs once, when this sheet leaves
  // the screen by its close button, Escape or close(); not when another
  // sheet replaces it. `owner` (the sheet's view object, whose handlers the
  // content's signals call) is kept until the content has left the pane.
  void present(GtkWidget* content, SheetOptions options, std::function<void()> closed,
               std::shared_ptr<void> owner = {});
  // Closes the sheet on screen (as its close button does); nothing when none.
  void close();
  // Takes the sheet away without running its `closed` (its owner already
  // knows: the home screen closed it from one of its callbacks).
  void dismissQuietly();

  bool isPresented() const { return presented_; }
  // The content of the sheet on screen, null when none.
  GtkWidget* content() const { return content_; }
  // The pane has finished sliding in.
  bool isRevealed() const;

 private:
  void takeDown();
  static void onRevealedChanged(GObject* revealer, GParamSpec*, gpointer self);
  static gboolean onEscape(GtkWidget*, GVariant*, gpointer self);

  platform::GObjectPtr<GtkWidget> root_;  // GtkOverlay: dimmer, revealer with pane
  GtkWidget* revealer_ = nullptr;
  GtkWidget* pane_ = nullptr;
  GtkWidget* header_ = nullptr;
  GtkWidget* headerStart_ = nullptr;
  GtkWidget* headerTitle_ = nullptr;
  GtkWidget* headerEnd_ = nullptr;
  GtkWidget* largeTitle_ = nullptr;
  GtkWidget* closeButton_ = nullptr;
  GtkWidget* body_ = nullptr;
  GtkWidget* content_ = nullptr;
  std::string headerClass_;
  std::function<void()> closed_;
  std::shared_ptr<void> owner_;
  bool presented_ = false;
  platform::SignalConnection revealedSignal_;
};

}  // namespace tirn::screens
