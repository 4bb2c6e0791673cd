// The default names of the configuration and the image, as the module gives
// them (facts.word.name, from the C++'s default names): set once, as the page
// starts, by take_names, and read by every module that names them from here.
export let config_name = '';
export let image_name = '';
export function take_names(facts) {
  ({ config: config_name, image: image_name } = facts.word.name);
}
