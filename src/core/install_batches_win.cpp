// The product's batches at their places in the installation and the uninstallation: each with
// its window, its capture into the installation log, and the commands the command line adds.
#include "base/text.h"
#include "core/install_phases_win.h"
#include "core/install_steps_win.h"
#include "core/product_flags.h"
#include "core/product_win.h"
#include "integration/batch_run_win.h"
#include "integration/batch_text.h"

namespace qs {
namespace {

struct ProductBatch {
  std::u16string_view title;  // under which its output is captured; empty: never captured
  uint64_t hideFlag;          // ProductFlags bit that hides its window
  uint32_t captureFlag;       // ProductFlags2 bit that captures its output
};

// By BatchIndex.
constexpr ProductBatch kProductBatches[kBatchCount] = {
    {u"Pre-Installation Batch", kFlagHidePreInstallBatch, kFlags2LogPreInstallBatch},
    {u"Post-Installation Batch", kFlagHidePostInstallBatch, kFlags2LogPostInstallBatch},
    {u"", kFlagHideExitBatch, 0},
    {u"", kFlagHideUninstallBatch1, 0},
    {u"", kFlagHideUninstallBatch2, 0},
    {u"Upgrade Batch", kFlagHideUpgradeBatch, kFlags2LogUpgradeBatch},
    {u"Reinstall Batch", kFlagHideReinstallBatch, kFlags2LogReinstallBatch},
};

}  // namespace

// The stored scripts are code page 1252, whatever the system's own; the additions come from the
// wide command line as UTF-8, so that they reach a UTF-8 batch whole.
void RunProductBatch(BatchIndex batch, const std::string& addition) {
  const ProductSettings& product = Product();
  const ProductBatch& kind = kProductBatches[batch];
  std::u16string script = DecodeCodePage1252(product.batches[batch]);
  if (!addition.empty()) script = AppendBatchAddition(script, Utf8ToUtf16(addition));
  InstallRun& run = Installation();
  const BatchCapture capture{kind.title, &run.installLog};
  const bool captured = !kind.title.empty() && (product.ProductFlags2 & kind.captureFlag) != 0;
  RunBatch(script, HasFlag(kind.hideFlag), captured ? &capture : nullptr);
}

void RunUninstallBatch(const std::string& text, bool hidden) {
  RunBatch(DecodeCodePage1252(text), hidden);
}

}  // namespace qs
