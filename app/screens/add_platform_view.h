// AddPlatformSheet: adds one of four ready-made sites with one tap, or any
// site by a typed name and address, through the home screen's `onAdd`
// (which hands the five texts to the catalog store), then closes itself.
// Built of the system's preference rows.
#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "app/screens/add_platform_model.h"
#include "app/screens/sheet_host.h"

namespace tirn::screens {

using OnAddPlatform = std::function<void(const PlatformDraft& draft)>;

class AddPlatformSheet {
 public:
  // `dismiss` closes the sheet.
  AddPlatformSheet(OnAddPlatform onAdd, std::function<void()> dismiss);

  GtkWidget* widget() const { return root_; }
  SheetOptions options() const {
    return {.title = tr("Add App"), .largeTitle = true, .closeLabel = tr("Cancel"), .confirmButton = addButton_};
  }

 private:
  void updateAddButton();
  void addCustom();

  OnAddPlatform onAdd_;
  std::function<void()> dismiss_;
  GtkWidget* root_;
  GtkWidget* addButton_;
  GtkWidget* name_;
  GtkWidget* url_;
};

}  // namespace tirn::screens
