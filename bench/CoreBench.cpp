int Placeholder = 0;
