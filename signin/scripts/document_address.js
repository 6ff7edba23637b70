// Where the top document that this script reached comes from, as the document itself says.
return String(document.location.href);
