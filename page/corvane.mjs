// The page library as an ES module. Loading corvane.js defines the global
// Corvane object and the function through which the host answers; both stay
// global, since the host calls the page back by name.
import "./corvane.js";

const Corvane = globalThis.Corvane;
export { Corvane };
export default Corvane;
