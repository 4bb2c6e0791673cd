// The module's entry point for "Edit in the form": the unpacker's plan for a
// listed image, split with the user's core or IPL ROM, reported to the page.
#include <cstdint>
#include <memory>
#include <string>

#include "common/failure.h"
#include "unpack/unpack_plan.h"
#include "web/host.h"
#include "web/host_image.h"
#include "web/outcome.h"

namespace {

void report_file(int role, int title, const unpacked_file& file) {
  host_unpacked_file(role, title, file.name.data(), file.name.size(),
                     static_cast<double>(file.offset), static_cast<double>(file.size));
}

}  // namespace

// quentaro-unpack run on the host's file `image_id` with the host's file
// `given_id` as the part of the front that `which` names, role_core or
// role_ipl_rom. `at` is where the listing found the directory, taken as
// --at takes it so that the image is not searched again (-1 to search).
// `names` holds the image's name and then the given file's, as messages
// call them. Returns 0 when the plan was reported, -1 after a refusal's
// message.
QUENTARO_EXPORT(unpack_listed)
int unpack_listed(int image_id, int given_id, int which, double at, const char* names,
                  std::size_t image_name_length, std::size_t given_name_length) {
  host_image image(image_id);
  host_image given(given_id);
  const std::string image_name(names, image_name_length);
  const std::string given_name(names + image_name_length, given_name_length);
  const auto plan = std::make_unique<unpack_plan>();
  const std::uint64_t position = at >= 0 ? static_cast<std::uint64_t>(at) : 0;
  const failure f = plan_unpack(image, at >= 0 ? &position : nullptr,
                                which == role_core ? given_part::core : given_part::ipl_rom, given,
                                given_name, image_name, *plan);
  report_outcome(f);
  if (f) return -1;
  report_file(role_core, -1, plan->core);
  report_file(role_ipl_rom, -1, plan->ipl_rom);
  for (int k = 0; k < plan->directory.title_count; ++k) report_file(role_tape, k, plan->tapes[k]);
  host_unpacked_config(plan->config.data(), plan->config.size());
  return 0;
}
