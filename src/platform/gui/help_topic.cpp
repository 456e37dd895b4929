/*
 * Stores topics as a dynamic property of the window and looks them up through its owners.
 */
#include "platform/gui/help_topic.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kHelpTopicProperty = "zovuziHelpTopic";

}  // namespace

void SetWindowHelpTopic(QWidget* window, int topic) {
  if (window) window->setProperty(kHelpTopicProperty, topic);
}

int WindowHelpTopic(const QWidget* widget) {
  for (const QWidget* w = widget ? widget->window() : nullptr; w;
       w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
    // A window without the property reads as 0, which toInt gives for an invalid QVariant.
    const int topic = w->property(kHelpTopicProperty).toInt();
    if (topic > 0) return topic;
  }
  return 0;
}
