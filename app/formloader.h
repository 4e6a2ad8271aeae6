#pragma once

#include <QString>

class QWidget;

// When set, a form class without a stored layout is an error at creation.
extern bool RequireDerivedFormResource;

// Builds the stored layout at `resource` into `form`, which becomes the
// layout's top-level widget; the program's own controls (TEdit, TButton,
// TBitBtn) are made by their class names. The form moves to its designed
// position and its controls take their stored font sizes.
//
// Returns false, leaving the form empty, when there is no layout at
// `resource` and RequireDerivedFormResource is clear. Raises EResNotFound
// naming `className` when the layout is missing while it is set, or cannot
// be read, or is damaged.
bool LoadStoredLayout(QWidget* form, const QString& resource, const QString& className);
