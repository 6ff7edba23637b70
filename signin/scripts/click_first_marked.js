// Clicks the first element of the tag whose markup holds the marker (the entry link, the
// submit input); reports whether one did.
const elements = dom.elements(args.tag);
const count = elements.length;
for (let i = 0; i < count; ++i) {
    const element = dom.item(elements, i);
    if (dom.outerHTML(element).includes(args.marker)) {
        dom.focus(element);
        dom.click(element);
        return true;
    }
}
return false;
