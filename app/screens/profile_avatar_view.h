// TavixProfileAvatarView: the profile as a circle of `size` points: the
// photo when there is one, else the monogram of the display name, else the
// account provider's mark, under an outline that is green while a provider
// session is signed in and violet otherwise. Redrawn from its inputs on
// every change; it holds no state of its own beyond them.
#pragma once

#include <string>

#include <gtk/gtk.h>

#include "platform/gobject_ptr.h"

namespace tirn::screens {

class TavixProfileAvatarView {
 public:
  explicit TavixProfileAvatarView(int size);
  ~TavixProfileAvatarView();
  TavixProfileAvatarView(const TavixProfileAvatarView&) = delete;
  TavixProfileAvatarView& operator=(const TavixProfileAvatarView&) = delete;

  GtkWidget* widget() const { return area_.get(); }
  // `avatarImage` may be null (no photo); it is retained.
  void update(GdkPixbuf* avatarImage, const std::string& displayName, bool isSignedIn);

 private:
  static void draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer self);

  platform::GObjectPtr<GtkWidget> area_;
  platform::GObjectPtr<GdkPixbuf> image_;
  std::string displayName_;
  bool isSignedIn_ = false;
  int size_;
};

// The account provider's mark on a white disc, `size` points across.
void drawProviderMark(cairo_t* cr, double x, double y, double size);

}  // namespace tirn::screens
