// A message sink that acts when a message comes, before the test's recording sink records and
// answers it: another program that changes a file while a question is up, say.
#pragma once

#include <functional>
#include <utility>

#include "platform/message_sink.h"

class ActingSink : public MessageSink {
 public:
  ActingSink(RecordingMessageSink& sink, std::function<void(const Message&)> act)
      : m_sink(sink), m_act(std::move(act)) {}
  int Show(const Message& m) override {
    m_act(m);
    return m_sink.Show(m);
  }
  void AppendInformation(const CComposedText& text) override { m_sink.AppendInformation(text); }

 private:
  RecordingMessageSink& m_sink;
  std::function<void(const Message&)> m_act;
};
